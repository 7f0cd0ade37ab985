velk_add_benchmark(StartupBenchmark LIBS velk_app)
# The bundle the build makes, used when VELK_BUNDLE_DIR is unset; and the program itself.
target_compile_definitions(StartupBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}"
    VELK_EXECUTABLE="$<TARGET_FILE:velk>")
add_dependencies(StartupBenchmark velk)
