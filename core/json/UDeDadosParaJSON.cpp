#include "core/json/UDeDadosParaJSON.h"

void UDeDadosParaJSON_Initialize() {}
void UDeDadosParaJSON_Finalize() {}
