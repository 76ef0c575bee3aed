#include "editors/AjustesTerminal.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace sono::editors {

namespace {

const QString kGrupo = QStringLiteral("AoVivo");

}  // namespace

TAjustesTerminal LerAjustes(QSettings& s) {
  TAjustesTerminal a;
  s.beginGroup(kGrupo);
  if (s.contains(QStringLiteral("TeclaPararTudo")))
    a.teclaPararTudo = s.value(QStringLiteral("TeclaPararTudo")).toString();
  bool ok = false;
  const int segundos = s.value(QStringLiteral("SegundosFinais")).toInt(&ok);
  if (ok) a.segundosFinais = qBound(0, segundos, TAjustesTerminal::kSegundosMaximo);
  a.atalhosGlobais = s.value(QStringLiteral("AtalhosGlobais"), false).toBool();
  a.pastaExibicao = s.value(QStringLiteral("PastaRegistroExibicao")).toString();
  const int placa = s.value(QStringLiteral("PlacaPreEscuta")).toInt(&ok);
  if (ok && placa >= -1) a.placaPreEscuta = placa;
  a.nomePlacaPreEscuta = s.value(QStringLiteral("NomePlacaPreEscuta")).toString();
  s.endGroup();
  return a;
}

void GravarAjustes(QSettings& s, const TAjustesTerminal& a) {
  s.beginGroup(kGrupo);
  s.setValue(QStringLiteral("TeclaPararTudo"), a.teclaPararTudo);
  s.setValue(QStringLiteral("SegundosFinais"), a.segundosFinais);
  s.setValue(QStringLiteral("AtalhosGlobais"), a.atalhosGlobais);
  s.setValue(QStringLiteral("PastaRegistroExibicao"), a.pastaExibicao);
  s.setValue(QStringLiteral("PlacaPreEscuta"), a.placaPreEscuta);
  s.setValue(QStringLiteral("NomePlacaPreEscuta"), a.nomePlacaPreEscuta);
  s.endGroup();
  s.sync();
}

QString ArquivoAjustes() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("Kyrel/Sonopaine.conf"));
}

}  // namespace sono::editors
