# velmora-make: the application's jobs without a window, in the bundle's bin
# folder beside the tools it drives.
set(_make ${CMAKE_CURRENT_LIST_DIR}/Make)
add_library(velmora_make STATIC
  ${_make}/MakeOptions.cpp ${_make}/MakeOptions.h
  ${_make}/MakeRun.cpp ${_make}/MakeRun.h
  ${_make}/Texts.h)
target_include_directories(velmora_make PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_make PUBLIC velmora_appmodel Qt6::Core Qt6::Gui)

add_executable(velmora-make ${_make}/main.cpp)
target_link_libraries(velmora-make PRIVATE velmora_make)
set_target_properties(velmora-make PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_BUNDLE_DIR}/bin")
install(TARGETS velmora-make RUNTIME DESTINATION "${VELMORA_INSTALL_DIR}/bin")
unset(_make)
