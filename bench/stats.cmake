velk_add_benchmark(StatsBenchmark LIBS velk_stats)
# The bundle the build makes (curriculum, fonts, images); used when VELK_BUNDLE_DIR is unset.
target_compile_definitions(StatsBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
foreach(resources velk_curriculum velk_images velk_fonts)
    if(TARGET ${resources})
        add_dependencies(StatsBenchmark ${resources})
    endif()
endforeach()
