# Fails when the library's code holds what its host cannot be rid of after the unload:
# - a thread_local object with a destructor (its dynamic symbols reference the C++ runtime's
#   registration of one): a thread that used it keeps the library mapped after dlclose;
# - its own copy of the meta-type interface of Qt::Alignment (a Qt::Alignment put into a
#   QVariant): the first such value that reaches Qt's registry leaves it pointing into the
#   unmapped library.
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "__cxa_thread_atexit[_a-z]*" found "${symbols}")
if(found)
  message(FATAL_ERROR "${LIBRARY} registers thread-local destructors (${found}): a thread that used "
                      "one keeps the library mapped after dlclose")
endif()
execute_process(COMMAND ${NM} -C --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
string(FIND "${symbols}" "QMetaTypeInterfaceWrapper<QFlags<Qt::AlignmentFlag> >::metaType" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${LIBRARY} holds its own meta-type of Qt::Alignment: hand alignments to Qt as int")
endif()
