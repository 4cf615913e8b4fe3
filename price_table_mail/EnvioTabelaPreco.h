#pragma once
// The scratch folders of price-table runs: each run writes its agents' PDFs into a folder of its
// own in the temporary folder, named after the run's process, and removes it when it ends. A run
// that was killed or crashed cannot, so every run first removes the folders of runs whose
// process is gone.
#include <QString>

#include <memory>

class QTemporaryDir;

namespace kevra::price {

// A new scratch folder in `temporaria` for this process's run:
// "kevra-tabela-preco-<process id>-XXXXXX", with a file ".processo" inside holding the process id
// and its start time (a later process with the same id is not taken for it). Null when it could
// not be made or marked.
std::unique_ptr<QTemporaryDir> criaPastaDoEnvio(const QString& temporaria);

// Removes the scratch folders in `temporaria` left by runs whose process no longer exists: only
// folders named as above, not links, owned by this user, and not of a process still running.
// Returns how many were removed.
int removePastasDeEnviosMortos(const QString& temporaria);

}  // namespace kevra::price
