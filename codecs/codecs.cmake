# Image files of the colour tool: recognition and decoding of the input, the
# prepared input, and the CMYK TIFF / CMYK JPEG / RGBA PNG writers.
find_package(PkgConfig REQUIRED)
# Every codec library, for the tests and benchmarks that make fixtures.
pkg_check_modules(VELMORA_CODEC_LIBS REQUIRED IMPORTED_TARGET GLOBAL
  libpng libjpeg libtiff-4 libwebp libwebpdemux libdeflate libheif OpenEXR cfitsio xpm)
pkg_check_modules(VELMORA_COMMON_CODEC_LIBS REQUIRED IMPORTED_TARGET GLOBAL
  libpng libjpeg libtiff-4 libwebp libwebpdemux libdeflate)
# HEIF/AVIF, OpenEXR, FITS and XPM stand on large libraries (see
# image/library_decoders.h).
pkg_check_modules(VELMORA_LARGE_CODEC_LIBS REQUIRED IMPORTED_TARGET GLOBAL libheif OpenEXR cfitsio xpm)
find_package(GIF REQUIRED)
find_package(ZLIB REQUIRED)

set(_codecs ${CMAKE_CURRENT_LIST_DIR})
add_library(codecs_io STATIC
  ${_codecs}/bmp/bmp_decoder.cpp
  ${_codecs}/bmp/stb_bmp.c
  ${_codecs}/cineon/cineon_decoder.cpp
  ${_codecs}/dds/dds_decoder.cpp
  ${_codecs}/dpx/dpx_decoder.cpp
  ${_codecs}/dpx/film_samples.cpp
  ${_codecs}/file/read_file.cpp
  ${_codecs}/gif/gif_decoder.cpp
  ${_codecs}/hdr/hdr_decoder.cpp
  ${_codecs}/ico/ico_decoder.cpp
  ${_codecs}/image/decode.cpp
  ${_codecs}/image/input_rows.cpp
  ${_codecs}/image/prepared_input.cpp
  ${_codecs}/jpeg/cmyk_jpeg_writer.cpp
  ${_codecs}/jpeg/jpeg_decoder.cpp
  ${_codecs}/jpeg/jpeg_error.cpp
  ${_codecs}/output/bands.cpp
  ${_codecs}/output/encode.cpp
  ${_codecs}/output/encoded_file.cpp
  ${_codecs}/output/unfinished_files.cpp
  ${_codecs}/output/write_file.cpp
  ${_codecs}/pcx/pcx_decoder.cpp
  ${_codecs}/png/deflate_join.cpp
  ${_codecs}/png/png_chunks.cpp
  ${_codecs}/png/png_decoder.cpp
  ${_codecs}/png/png_idat.cpp
  ${_codecs}/png/png_inflated_rows.cpp
  ${_codecs}/png/png_row_reader.cpp
  ${_codecs}/png/rgba_png_writer.cpp
  ${_codecs}/pnm/pnm_decoder.cpp
  ${_codecs}/qoi/qoi_decoder.cpp
  ${_codecs}/qoi/qoi_library.c
  ${_codecs}/resolution/resolution.cpp
  ${_codecs}/tiff/cmyk_tiff_writer.cpp
  ${_codecs}/tiff/lzw_encoder.cpp
  ${_codecs}/tiff/tiff_decoder.cpp
  ${_codecs}/tiff/tiff_directory.cpp
  ${_codecs}/tga/stb_tga.c
  ${_codecs}/tga/tga_decoder.cpp
  ${_codecs}/tiff/tiff_memory.cpp
  ${_codecs}/webp/webp_decoder.cpp
)
# stb_image and the QOI codec are third-party single-file libraries; their own
# warnings are not ours.
set_source_files_properties(${_codecs}/bmp/stb_bmp.c ${_codecs}/tga/stb_tga.c ${_codecs}/qoi/qoi_library.c
  PROPERTIES COMPILE_OPTIONS "-w")
target_include_directories(codecs_io PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(codecs_io
  PUBLIC cms_core codecs_basics
  PRIVATE PkgConfig::VELMORA_COMMON_CODEC_LIBS GIF::GIF ZLIB::ZLIB TBB::tbb)

# What both the program and the decoder module need: errors, limits, new
# images, format names. Position-independent, as the module takes it too.
add_library(codecs_basics STATIC
  ${_codecs}/format/format.cpp
  ${_codecs}/image/image_error.cpp
  ${_codecs}/image/limits.cpp
  ${_codecs}/image/new_image.cpp)
target_include_directories(codecs_basics PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(codecs_basics PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(codecs_large_decoders STATIC
  ${_codecs}/exr/exr_decoder.cpp
  ${_codecs}/fits/fits_decoder.cpp
  ${_codecs}/heif/heif_decoder.cpp
  ${_codecs}/image/library_decoders_linked.cpp
  ${_codecs}/xpm/xpm_decoder.cpp)
target_include_directories(codecs_large_decoders PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(codecs_large_decoders PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(codecs_large_decoders PUBLIC codecs_basics PRIVATE PkgConfig::VELMORA_LARGE_CODEC_LIBS)

# codecs_io asks one of these two for the large formats: the decoders linked
# into the program, or (the velink executable) loaded from the module. Object
# libraries, so that the one chosen is linked whatever the order of the rest.
add_library(codecs_large_linked OBJECT ${_codecs}/image/library_decoders_direct.cpp)
target_link_libraries(codecs_large_linked PUBLIC codecs_large_decoders)
add_library(codecs_large_loaded OBJECT ${_codecs}/image/library_decoders_loaded.cpp)
target_include_directories(codecs_large_loaded PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(codecs_large_loaded PUBLIC codecs_basics PRIVATE ${CMAKE_DL_LIBS})

add_library(velink_decoders MODULE ${_codecs}/image/library_decoder_module.cpp)
target_link_libraries(velink_decoders PRIVATE codecs_large_decoders)
set_target_properties(velink_decoders PROPERTIES
  PREFIX "" OUTPUT_NAME "velink-decoders" SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY "${VELMORA_BUNDLE_DIR}/bin"
  CXX_VISIBILITY_PRESET hidden)
install(TARGETS velink_decoders LIBRARY DESTINATION "${VELMORA_INSTALL_DIR}/bin")

target_link_libraries(codecs INTERFACE codecs_io codecs_large_decoders)
target_sources(codecs INTERFACE $<TARGET_OBJECTS:codecs_large_linked>)
