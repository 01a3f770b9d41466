# vtracer: the bitmap-to-SVG tracer the application runs from its bin folder.
find_library(POTRACE_LIBRARY potrace REQUIRED)
find_path(POTRACE_INCLUDE_DIR potracelib.h REQUIRED)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)

add_library(vtracer_core STATIC
  src/TraceOptions.cpp
  src/RgbaImage.cpp
  src/Partition.cpp
  src/ColorRegions.cpp
  src/FringeFolding.cpp
  src/PixelGrowing.cpp
  src/NoiseFilter.cpp
  src/LayerStack.cpp
  src/CurveFitting.cpp
  src/ShapeTracer.cpp
  src/SpeckleFilter.cpp
  src/SvgDocument.cpp
  src/Tracer.cpp)
target_include_directories(vtracer_core PUBLIC "${CMAKE_SOURCE_DIR}" PRIVATE "${POTRACE_INCLUDE_DIR}" "${STB_INCLUDE_DIR}")
target_link_libraries(vtracer_core PRIVATE "${POTRACE_LIBRARY}" "${STB_LIBRARY}")

add_executable(vtracer src/main.cpp)
target_link_libraries(vtracer PRIVATE vtracer_core)
# The app starts the tracer once per picture: without the C++ runtime's symbols
# to bind at every start, a small picture takes a tenth fewer instructions.
if(NOT VELMORA_SANITIZE)
  target_link_options(vtracer PRIVATE -static-libstdc++ -static-libgcc)
endif()
set_target_properties(vtracer PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_BUNDLE_DIR}/bin")
install(TARGETS vtracer RUNTIME DESTINATION "${VELMORA_INSTALL_DIR}/bin")

# vtracer links potrace (GPL) and stb_image (public domain / MIT): their terms
# travel with the bundle.
foreach(pair "libpotrace0;potrace" "libstb0;stb")
  list(GET pair 0 package)
  list(GET pair 1 name)
  if(EXISTS "/usr/share/doc/${package}/copyright")
    configure_file("/usr/share/doc/${package}/copyright" "${VELMORA_BUNDLE_DIR}/Licenses/${name}.txt" COPYONLY)
  endif()
endforeach()
