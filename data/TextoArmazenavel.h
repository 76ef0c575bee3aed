#pragma once
// Whether a text can be stored in a text column as it is. The data layer
// would cut a text longer than the column and put "?" for every character
// the database's code page lacks, and the row would be saved as if nothing
// had happened: for a file's path that is a button that never sounds.

#include <QString>

class TDM;

namespace sono::data {

enum class ProblemaTexto {
  Nenhum,
  Longo,       // more bytes than the column holds
  Caracteres,  // characters the code page cannot hold
};

struct AnaliseTexto {
  ProblemaTexto problema = ProblemaTexto::Nenhum;
  int tamanho = 0;     // the text's length in the code page (bytes)
  int maximo = 0;      // the column's size
  QString invalidos;   // the characters the code page lacks, each once
};

// `texto` in a column of `maximo` bytes of code page `codePage`. Characters
// are looked at first: a text with such characters would not be the one
// chosen even if it were short.
AnaliseTexto analisarTexto(const QString& texto, int maximo, int codePage);

// The size of BT_ARQUIVO, as the button dataset has it when open.
constexpr int kTamanhoArquivo = 250;

// A button's file path as `dm` would store it in BT_ARQUIVO (the size of
// the open button dataset's column, the code page of its database).
AnaliseTexto analisarCaminho(const TDM& dm, const QString& caminho);

// A stored path that cannot be what the operator chose: it fills its
// column to the last byte (most likely cut there) or holds "?", which no
// Windows path holds and which stands for a character the code page
// lacked. Only telling together with a file that is not found.
bool caminhoPossivelmenteAlterado(const QString& caminhoGravado, int maximo = kTamanhoArquivo, int codePage = 1252);

}  // namespace sono::data
