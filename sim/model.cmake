# The virtual controller's machine model, with its RTU frames, a Modbus
# responder of its own and the line faults: one plain C++ library with no
# system calls, shared by k9t-sim and the controller built into the tool
# (link/line/sim_line.*), and built on every system the tool is.
add_library(k9t_sim_model STATIC
  ${CMAKE_CURRENT_LIST_DIR}/faults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/faults.h
  ${CMAKE_CURRENT_LIST_DIR}/model.h
  ${CMAKE_CURRENT_LIST_DIR}/state_file.h
  ${CMAKE_CURRENT_LIST_DIR}/frames.h
  ${CMAKE_CURRENT_LIST_DIR}/responder.h
)
k9t_headers(k9t_sim_model)
target_link_libraries(k9t_sim_model PUBLIC k9t_protocol)
# Plain C++: no Qt meta-objects to generate.
set_target_properties(k9t_sim_model PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
