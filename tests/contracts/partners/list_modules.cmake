# kevra_registry_listing lists the registrations of every contract module, in unit order.
execute_process(COMMAND ${LISTING} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kevra_registry_listing failed (${rc}): ${err}")
endif()
set(last -1)
foreach(module IN ITEMS WS_CEP WSIntegracaoRavex WSIntegracaoSafeTrace WSCargas WSNFe WSCTe WSMDFe
                        InvoiceCareServices1 WS_MDE U_RoterizacaoVisilogWS ApisulLogProd WS_PamCard
                        U_AverbacaoSeguroATM ApisulLog)
  string(FIND "${out}" "\n${module}\tinterface\t" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "listing lacks the interface of ${module}")
  endif()
  if(NOT at GREATER last)
    message(FATAL_ERROR "${module} is listed out of unit order")
  endif()
  set(last ${at})
endforeach()
