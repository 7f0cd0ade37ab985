# Links nothing of velk: it starts the real program as a user does and watches its window from the
# X server's side.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELK_XCB_DAMAGE REQUIRED IMPORTED_TARGET xcb xcb-damage)
velk_add_benchmark(FirstFrameBenchmark LIBS PkgConfig::VELK_XCB_DAMAGE)
target_compile_definitions(FirstFrameBenchmark PRIVATE VELK_EXECUTABLE="$<TARGET_FILE:velk>")
add_dependencies(FirstFrameBenchmark velk)
target_compile_definitions(FirstFrameBenchmark PRIVATE VELK_EMPTY_WINDOW_EXECUTABLE="$<TARGET_FILE:velk_empty_window>")
add_dependencies(FirstFrameBenchmark velk_empty_window)
