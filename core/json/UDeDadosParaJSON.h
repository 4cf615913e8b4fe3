#pragma once
// Column map between the boleto datasets and the JSON fields of the boleto registration service.
// Built once when the plug-in loads, released when it unloads.
void UDeDadosParaJSON_Initialize();
void UDeDadosParaJSON_Finalize();
