# Tool bridge: runs the executables of the bundle's bin folder (velink, the
# AI upscaler, the SVG tracer) and interprets what they print.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)
add_library(velmora_tools STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BundledTools/BundledTool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BundledTools/BundledTool.h
  ${CMAKE_CURRENT_LIST_DIR}/BundledTools/ChildProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BundledTools/ChildProcess.h
  ${CMAKE_CURRENT_LIST_DIR}/BundledTools/LineSplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BundledTools/LineSplitter.h)
target_include_directories(velmora_tools PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_tools PUBLIC velmora_appmodel velmora_platform Qt6::Core Qt6::Gui)
target_link_libraries(velmora_core INTERFACE velmora_tools)
