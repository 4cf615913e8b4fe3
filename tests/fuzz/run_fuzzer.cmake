# Runs a libFuzzer target for SECONDS on a fresh working corpus (WORK/corpus, where it keeps
# what it finds) grown from the SEEDS folders, with the dictionary DICT. An input that fails is
# written to WORK-failures/ (kept from one run to the next) and named in the output.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}-failures)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -dict=${DICT} -artifact_prefix=${WORK}-failures/
          -print_final_stats=1 ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input is in ${WORK}-failures/")
endif()
