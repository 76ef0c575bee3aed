#pragma once
// Rules for the button rows the operator makes (in the button editor, or by
// dropping audio files on the board).

#include <QString>

class TDM;

namespace sono::fb {
class FbDataset;
class FbValue;
}  // namespace sono::fb

namespace sono::data {

// The icon a new button takes: icon 105 of the installation's icon library,
// stored as the installation folder followed by "icones.dll" (the file is
// found whatever its letter case).
constexpr int kIndiceIconePadrao = 105;
QString arquivoIconePadrao(const QString& pastaPrograma);

// The description a chosen file gives a button: its name without the folder
// and without its last four characters (for a three-letter extension, the
// name without it); empty for a name of four characters or fewer.
QString descricaoDoArquivo(const QString& caminho);

// In sibling mode a button's file is copied into the sibling product's
// folder (CAMINHO_BOTOES_KYREL_PLAY, which ends with its separator) and the
// button plays the copy. Returns the path to store: the copy's, or
// `arquivo` unchanged when the copy fails (silently) or the file already is
// that copy.
QString copiarParaKyrelPlay(const TDM& dm, const QString& arquivo);
// Where that copy goes: the sibling folder and the file's name; empty for
// a path without a file name.
QString destinoKyrelPlay(const TDM& dm, const QString& arquivo);

// Whether a button of profile `perfil` other than button `codigo` already
// has the key `atalho` (as stored). Asked of the database of `botoes`, in
// its transaction; raises FbError.
bool atalhoEmUso(fb::FbDataset& botoes, const QString& atalho, const fb::FbValue& perfil, int codigo);

}  // namespace sono::data
