#pragma once
// The shared instances that the main block creates at load, each in the variable of its name.
// LibExit frees all but F_PesquisaGlobal5Report (left to the application object); every release
// of one, at LibExit, at the end of the host's QApplication or at unload, sets its variable to
// null before it frees the object, so that whatever frees first, nothing is freed twice.
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_Erro;
class TDataModule_Library;

extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;

namespace kevra::core {

// Main block, steps 2 and 3: the five dialogs, then the data module (its creation handler runs),
// owned by the plug-in's application object and hidden.
void criaInstanciasCompartilhadas();
// LibExit's release: F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_Erro and
// DataModule_Library in this order; a second call frees nothing.
void liberaInstanciasCompartilhadas();
// Whether any of the five that LibExit frees exists.
bool instanciasCompartilhadasExistem();
// What the application object still owns, F_PesquisaGlobal5Report among it (its variable first).
void liberaJanelasDaAplicacao();

}  // namespace kevra::core
