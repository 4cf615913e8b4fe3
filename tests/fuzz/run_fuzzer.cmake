# Runs a libFuzzer target on a fresh working corpus (WORK/corpus, where it keeps what it finds)
# grown from the SEEDS folders, with the dictionary DICT: RUNS inputs from a fixed seed, so that
# a run of the suite is repeatable (at most SECONDS, on a slow machine). Longer runs with other
# seeds are for exploring (see the README). An input that fails is written to WORK-failures/
# (kept from one run to the next) and named in the output. MAXLEN, when given, is the longest
# input tried (libFuzzer's own guess comes from the seeds). LENCONTROL=0 tries inputs of every
# length up to it from the start, where libFuzzer would otherwise grow them slowly from the seeds'.
set(max_len "")
if(MAXLEN)
  set(max_len -max_len=${MAXLEN})
endif()
if(DEFINED LENCONTROL)
  list(APPEND max_len -len_control=${LENCONTROL})
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}-failures)
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_total_time=${SECONDS} -timeout=10 -dict=${DICT} ${max_len}
          -artifact_prefix=${WORK}-failures/ -print_final_stats=1 ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input is in ${WORK}-failures/")
endif()
