#pragma once
// Entry points of the two CTRC print exports. formVariable is the address of the host's
// variable that holds its CTRC form object.
namespace kevra::ctrc {
void imprimeFreteCtrcVarnisco(void* formVariable);
void imprimeFreteCtrcDornefa(void* formVariable);
}
