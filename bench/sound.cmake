velk_add_benchmark(SoundBenchmark LIBS velk_sound)
# The fonts the build cuts into the bundle; the program falls back to them when VELK_BUNDLE_DIR is unset.
target_compile_definitions(SoundBenchmark PRIVATE VELK_BUILT_BUNDLE_DIR="${VELK_BUNDLE_DIR}")
if(TARGET velk_sound_fonts)
    add_dependencies(SoundBenchmark velk_sound_fonts)
endif()
