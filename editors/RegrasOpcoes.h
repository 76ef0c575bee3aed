#pragma once
// The options window's rules that need no window: the skin list with its
// "Nenhum", the sound card entry a stored device number selects, the buffer
// size label, and the files a skin name stands for.

#include <QString>
#include <QStringList>

#include "platform/firebird/FbValue.h"

namespace sono::editors {

// The skin name that switches skinning off; stored as it is.
inline const QString kSkinNenhum = QStringLiteral("Nenhum");

// The entries of the skin list: the skins and "Nenhum", sorted without
// regard to case as a sorted list keeps them. A skin file called "Nenhum"
// could never be put on (its name switches skinning off): it is not
// offered twice.
QStringList ItensSkin(const QStringList& skins);

// The skin a stored CFG_SKIN stands for: "Nenhum" when empty.
QString SkinArmazenada(const QString& cfgSkin);

// The entry of the sound card list (entry 0 the system default, entry i
// device i − 1) that the stored CFG_PLACASONOPAINE selects: a null value
// takes the output component's device `dispositivoPadrao`. −1, no entry,
// when the number names no entry of the `entradas` listed.
int EntradaPlaca(const fb::FbValue& cfgPlaca, int dispositivoPadrao, int entradas);

// The slider's position for a stored CFG_BUFFERSSONOPAINE: null reads 0,
// and the position stays within `minimo` … `maximo`.
int PosicaoBuffers(const fb::FbValue& cfgBuffers, int minimo, int maximo);

// The buffer size label: whole kilobytes (1024 bytes) and " Kb".
QString RotuloBuffer(qint32 tamanhoTotal);

// Every folder of `pasta` named `nome` in any letter case, the one spelled
// as asked first. The installation's names do not tell case apart, but
// this file system does: an installation may hold both "skins" (the skin
// files) and "Skins" (their pictures, under "Images").
QStringList PastasSemCaixa(const QString& pasta, const QString& nome);

// The skins of the installation `pasta`: those of every skins folder.
QStringList SkinsInstaladas(const QString& pasta);

// A skin's file and its preview picture in the installation `pasta`, found
// without regard to case ("skins/<nome>.skn", "Skins/Images/<nome>.jpg")
// in whichever skins folder holds them; the path in the folder spelled as
// asked when none does.
QString ArquivoSkin(const QString& pasta, const QString& nome);
QString ArquivoPrevia(const QString& pasta, const QString& nome);

}  // namespace sono::editors
