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
set(subject_model "isnet-general-512.onnx")
if(EXISTS "${subject_src}/${subject_model}")
  set(subject_outputs "${VELMORA_BUNDLE_DIR}/bin/models/${subject_model}"
                      "${VELMORA_BUNDLE_DIR}/Licenses/background-removal-data.txt")
  add_custom_command(OUTPUT ${subject_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VELMORA_BUNDLE_DIR}/bin/models"
    COMMAND ${CMAKE_COMMAND} -E copy "${subject_src}/${subject_model}" "${VELMORA_BUNDLE_DIR}/bin/models/${subject_model}"
    COMMAND ${CMAKE_COMMAND} -E copy "${subject_src}/LICENSE.md" "${VELMORA_BUNDLE_DIR}/Licenses/background-removal-data.txt"
    DEPENDS "${subject_src}/${subject_model}" "${subject_src}/LICENSE.md"
    COMMENT "Copying the cut-out model into the bundle")
  add_custom_target(velmora_subject_model ALL DEPENDS ${subject_outputs})
  add_dependencies(velmora-subject velmora_subject_model)
  install(FILES "${subject_src}/${subject_model}" DESTINATION "${VELMORA_INSTALL_DIR}/bin/models")
  install(FILES "${subject_src}/LICENSE.md" DESTINATION "${VELMORA_INSTALL_DIR}/Licenses"
    RENAME background-removal-data.txt)
else()
  message(WARNING "The cut-out model has not been fetched (run scripts/fetch-cutout-model); "
                  "the bundle will have no bin/models/${subject_model}")
endif()
unset(subject_src)
unset(subject_model)
