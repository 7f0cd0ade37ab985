velk_add_benchmark(CloudSyncBenchmark LIBS velk_persistence)
# The curriculum the build copies into the bundle; used when VELK_BUNDLE_DIR is unset.
target_compile_definitions(CloudSyncBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
add_dependencies(CloudSyncBenchmark velk_curriculum)
