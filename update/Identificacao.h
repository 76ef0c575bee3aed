#pragma once
// The installation's identity at the update server, in the configuration
// row: the client identifier (CFG_GUID) and the installed version
// (CFG_VERSAO), read afresh from the database and stored as the server
// hands the identifier out.

#include <QString>

class TDM;

namespace sono::update {

struct Identificacao {
  QString guid;
  QString versao;
};

// "SELECT Cfg_Guid, Cfg_Versao FROM Tb_Configuracao" on the main
// connection; the first row (none: both empty). Raises FbError.
Identificacao lerIdentificacao(TDM& dm);

// The same read on a connection of its own to the data module's database,
// bounded as the data module's requests are, for when the main connection
// was lost. Raises FbError.
Identificacao lerIdentificacaoAvulsa(TDM& dm);

// "UPDATE Tb_Configuracao SET Cfg_Guid = '...'" (every row), commit
// retaining of the main transaction, then the identifier read back with
// "SELECT Cfg_Guid FROM Tb_Configuracao". Raises FbError (an identifier
// longer than the column is refused by the database, nothing stored).
QString gravarIdentificacao(TDM& dm, const QString& identificador);

// V and G as the data module holds them (the open configuration row,
// not a fresh read); empty when the row is not open.
Identificacao identificacaoCarregada(TDM& dm);

}  // namespace sono::update
