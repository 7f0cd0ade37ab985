velk_add_benchmark(ScreenCostBenchmark LIBS velk_app)
# The bundle the build makes (sound fonts, images, fonts); used when VELK_BUNDLE_DIR is unset.
target_compile_definitions(ScreenCostBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
foreach(resources velk_sound_fonts velk_images velk_fonts velk_curriculum)
    if(TARGET ${resources})
        add_dependencies(ScreenCostBenchmark ${resources})
    endif()
endforeach()
