// The form behind the export Ex_F_RTabelaPrecoEmail.
#include "core/price_export/Ex_F_RTabelaPrecoEmail.h"
#include "price_table_mail/TF_RTabelaPrecoEmail.h"

QDialog* kevra::core::criarTabelaPrecoEmail() { return new TF_RTabelaPrecoEmail; }
