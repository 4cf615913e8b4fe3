# Notification requests, the e-mail queue writer and the notification form, on the embedded ERP
# database; the form is driven offscreen.
find_package(Qt6 REQUIRED COMPONENTS Test)
kevra_add_test(notify_queue_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/notify/queue_test.cpp
  LIBS kevra_core kevra_test_erpdb Qt6::Test)
kevra_add_test(notify_form_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/notify/form_test.cpp
  LIBS kevra_core kevra_test_erpdb Qt6::Test)
kevra_add_test(notify_sessions_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/notify/sessions_test.cpp
  LIBS kevra_core kevra_test_erpdb SQLite::SQLite3)
