# Image files of the colour tool: recognition and decoding of the input, the
# prepared input, and the CMYK TIFF / CMYK JPEG / RGBA PNG writers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_CODEC_LIBS REQUIRED IMPORTED_TARGET GLOBAL
  libpng libjpeg libtiff-4 libwebp libwebpdemux libdeflate libheif OpenEXR cfitsio xpm)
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
  ${_codecs}/exr/exr_decoder.cpp
  ${_codecs}/file/read_file.cpp
  ${_codecs}/fits/fits_decoder.cpp
  ${_codecs}/format/format.cpp
  ${_codecs}/gif/gif_decoder.cpp
  ${_codecs}/hdr/hdr_decoder.cpp
  ${_codecs}/heif/heif_decoder.cpp
  ${_codecs}/ico/ico_decoder.cpp
  ${_codecs}/image/decode.cpp
  ${_codecs}/image/image_error.cpp
  ${_codecs}/image/input_rows.cpp
  ${_codecs}/image/limits.cpp
  ${_codecs}/image/new_image.cpp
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
  ${_codecs}/xpm/xpm_decoder.cpp
)
# stb_image and the QOI codec are third-party single-file libraries; their own
# warnings are not ours.
set_source_files_properties(${_codecs}/bmp/stb_bmp.c ${_codecs}/tga/stb_tga.c ${_codecs}/qoi/qoi_library.c
  PROPERTIES COMPILE_OPTIONS "-w")
target_include_directories(codecs_io PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(codecs_io
  PUBLIC cms_core
  PRIVATE PkgConfig::VELMORA_CODEC_LIBS GIF::GIF ZLIB::ZLIB TBB::tbb)
target_link_libraries(codecs INTERFACE codecs_io)
