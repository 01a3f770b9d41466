# velmora-subject: runs the cut-out's subject model (ISNet, AGPL-3.0 weights)
# on the CPU. A program of its own so that the weights never enter the
# application's process; the background remover starts it from bin/.
find_package(OpenCV REQUIRED COMPONENTS core imgproc dnn)
find_package(PNG REQUIRED)

add_library(velmora_subject_core STATIC src/SubjectNetwork.cpp src/SubjectNetwork.h src/PngFiles.cpp src/PngFiles.h
  src/LargePages.cpp src/LargePages.h)
target_include_directories(velmora_subject_core PUBLIC "${CMAKE_SOURCE_DIR}")
target_include_directories(velmora_subject_core SYSTEM PUBLIC ${OpenCV_INCLUDE_DIRS})
target_link_libraries(velmora_subject_core PUBLIC opencv_core opencv_imgproc opencv_dnn PRIVATE PNG::PNG)

add_executable(velmora-subject src/main.cpp)
target_link_libraries(velmora-subject PRIVATE velmora_subject_core)
set_target_properties(velmora-subject PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELMORA_BUNDLE_DIR}/bin")
install(TARGETS velmora-subject RUNTIME DESTINATION "${VELMORA_INSTALL_DIR}/bin")

# The model fetched by scripts/fetch-cutout-model goes into bin/models, its
# licence into Licenses/.
set(subject_src "${VELMORA_NPM_DIR}/background-removal-data")
# The model at 512 px for every picture, at 1024 px for a finer second look.
set(subject_models "isnet-general-512.onnx" "isnet-general-1024.onnx")
set(subject_inputs "${subject_src}/LICENSE.md")
set(subject_outputs "${VELMORA_BUNDLE_DIR}/Licenses/background-removal-data.txt")
set(subject_copies)
set(subject_fetched TRUE)
foreach(model IN LISTS subject_models)
  if(NOT EXISTS "${subject_src}/${model}")
    set(subject_fetched FALSE)
  endif()
  list(APPEND subject_inputs "${subject_src}/${model}")
  list(APPEND subject_outputs "${VELMORA_BUNDLE_DIR}/bin/models/${model}")
  list(APPEND subject_copies COMMAND ${CMAKE_COMMAND} -E copy "${subject_src}/${model}"
    "${VELMORA_BUNDLE_DIR}/bin/models/${model}")
endforeach()
if(subject_fetched)
  add_custom_command(OUTPUT ${subject_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VELMORA_BUNDLE_DIR}/bin/models"
    ${subject_copies}
    COMMAND ${CMAKE_COMMAND} -E copy "${subject_src}/LICENSE.md" "${VELMORA_BUNDLE_DIR}/Licenses/background-removal-data.txt"
    DEPENDS ${subject_inputs}
    COMMENT "Copying the cut-out models into the bundle")
  add_custom_target(velmora_subject_model ALL DEPENDS ${subject_outputs})
  add_dependencies(velmora-subject velmora_subject_model)
  list(TRANSFORM subject_models PREPEND "${subject_src}/")
  install(FILES ${subject_models} DESTINATION "${VELMORA_INSTALL_DIR}/bin/models")
  install(FILES "${subject_src}/LICENSE.md" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses"
    RENAME background-removal-data.txt)
else()
  message(WARNING "The cut-out models have not been fetched (run scripts/fetch-cutout-model); "
                  "the bundle will have no bin/models/isnet-general-*.onnx")
endif()
unset(subject_src)
unset(subject_models)
unset(subject_inputs)
unset(subject_outputs)
unset(subject_copies)
unset(subject_fetched)
