# velmora-upscale: the ×4 AI upscaler on the CPU (oneDNN), run by the
# application from its bin folder when the machine has no GPU.
# Debian's package config for oneDNN also asks for OpenCL, which the CPU
# engine does not use: find the library directly.
find_library(DNNL_LIBRARY dnnl REQUIRED)
find_path(DNNL_INCLUDE_DIR oneapi/dnnl/dnnl.hpp REQUIRED)
find_package(PNG REQUIRED)

add_library(velmora_upscale_core STATIC
  src/AlphaEnlarge.cpp
  src/AtomicOutput.cpp
  src/NcnnParam.cpp
  src/NcnnWeights.cpp
  src/OnednnNetwork.cpp
  src/Options.cpp
  src/PngPicture.cpp
  src/PngRowWriter.cpp
  src/Precision.cpp
  src/RrdbNet.cpp
  src/TileGrid.cpp
  src/Upscale.cpp)
target_include_directories(velmora_upscale_core PUBLIC "${CMAKE_SOURCE_DIR}" "${DNNL_INCLUDE_DIR}")
target_link_libraries(velmora_upscale_core PUBLIC "${DNNL_LIBRARY}" PNG::PNG)

add_executable(velmora-upscale src/HugePages.cpp src/main.cpp)
target_link_libraries(velmora-upscale PRIVATE velmora_upscale_core)
set_target_properties(velmora-upscale PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_BUNDLE_DIR}/bin")
install(TARGETS velmora-upscale RUNTIME DESTINATION "${VELMORA_INSTALL_DIR}/bin")

# oneDNN's terms (Apache-2.0, with the BSD parts it contains) travel with the
# bundle: Debian's summary followed by the full Apache licence.
set(onednn_copyright "/usr/share/doc/libdnnl2/copyright")
set(apache_licence "/usr/share/common-licenses/Apache-2.0")
if(EXISTS "${onednn_copyright}" AND EXISTS "${apache_licence}")
  file(READ "${onednn_copyright}" summary)
  file(READ "${apache_licence}" apache)
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/oneDNN.txt" "${summary}\n\n${apache}")
  configure_file("${CMAKE_CURRENT_BINARY_DIR}/oneDNN.txt" "${VELMORA_BUNDLE_DIR}/Licenses/oneDNN.txt" COPYONLY)
  install(FILES "${VELMORA_BUNDLE_DIR}/Licenses/oneDNN.txt" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses")
else()
  message(WARNING "oneDNN's licence text was not found; the bundle will lack Licenses/oneDNN.txt")
endif()
unset(onednn_copyright)
unset(apache_licence)
