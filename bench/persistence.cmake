velk_add_benchmark(PersistenceBenchmark LIBS velk_persistence)
# The curriculum the build copies into the bundle; used when VELK_BUNDLE_DIR is unset.
target_compile_definitions(PersistenceBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
add_dependencies(PersistenceBenchmark velk_curriculum)
