velk_add_benchmark(ConfettiBenchmark LIBS velk_app)
# The particle and theme images the build draws into the bundle; used when VELK_BUNDLE_DIR is unset.
target_compile_definitions(ConfettiBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
if(TARGET velk_images)
    add_dependencies(ConfettiBenchmark velk_images)
endif()
