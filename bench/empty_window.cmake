# A window of plain Qt Widgets with nothing of velk: the floor the start-up and screen-cost
# benchmarks measure beside the real program.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(velk_empty_window support/EmptyWindow.cpp)
target_link_libraries(velk_empty_window PRIVATE Qt6::Widgets)
# velk's window size and frame interval come from its headers; nothing of it is linked.
target_include_directories(velk_empty_window PRIVATE "${PROJECT_SOURCE_DIR}/src")
