velk_add_benchmark(ToneGeneratorBenchmark LIBS velk_app)
# The sound fonts and images the build puts into the bundle; used when VELK_BUNDLE_DIR is unset.
target_compile_definitions(ToneGeneratorBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
foreach(resources velk_sound_fonts velk_images velk_fonts)
    if(TARGET ${resources})
        add_dependencies(ToneGeneratorBenchmark ${resources})
    endif()
endforeach()
