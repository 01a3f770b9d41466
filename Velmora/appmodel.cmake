# The application model and its jobs: plain C++ over QtCore/QtGui that runs
# headless; the window and velmora-make drive it.
set(_model ${CMAKE_CURRENT_LIST_DIR}/AppModel)
add_library(velmora_appmodel STATIC
  ${_model}/AppModel.cpp ${_model}/AppModel.h
  ${_model}/AppModelJobs.cpp
  ${_model}/AppModelPreparation.cpp
  ${_model}/AppModelText.cpp
  ${_model}/Job.h
  ${_model}/JobContext.h
  ${_model}/JobSteps.cpp ${_model}/JobSteps.h
  ${_model}/Phase.h
  ${_model}/PrintJob.cpp ${_model}/PrintJob.h
  ${_model}/RemainingTime.cpp ${_model}/RemainingTime.h
  ${_model}/SourceImage.h
  ${_model}/TextBands.cpp ${_model}/TextBands.h
  ${_model}/WorkBeside.h
  ${_model}/TextPreset.cpp ${_model}/TextPreset.h
  ${_model}/Texts.h
  ${_model}/UserDialogs.h)
unset(_model)
set_target_properties(velmora_appmodel PROPERTIES AUTOMOC ON)
target_include_directories(velmora_appmodel PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(velmora_appmodel PUBLIC velmora_tools velmora_cutout velmora_basics velmora_text
  velmora_platform Qt6::Core Qt6::Gui)
