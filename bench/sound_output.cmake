velk_add_benchmark(SoundOutputBenchmark LIBS velk_app)
# The bundle the build makes (sound fonts, images, fonts); used when VELK_BUNDLE_DIR is unset.
target_compile_definitions(SoundOutputBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
foreach(resources velk_sound_fonts velk_images velk_fonts)
    if(TARGET ${resources})
        add_dependencies(SoundOutputBenchmark ${resources})
    endif()
endforeach()
target_include_directories(SoundOutputBenchmark PRIVATE "${PROJECT_SOURCE_DIR}/tests/sound")
