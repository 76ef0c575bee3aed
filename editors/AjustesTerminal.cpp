/*
 * Loads and saves this terminal's settings in the "AoVivo" group of a QSettings store, and makes
 * the web remote's access code and page address. On reading, a missing or unparsable value keeps
 * the struct's default, the seconds are clamped, and an out-of-range device or port is ignored. On
 * writing, every field is stored and the file is synced at once. Neither function touches the
 * database.
 */
#include "editors/AjustesTerminal.h"

#include <QDir>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include "playback/GanhoLoudness.h"

namespace sono::editors {

namespace {

const QString kGrupo = QStringLiteral("AoVivo");

}  // namespace

TAjustesTerminal LerAjustes(QSettings& s) {
  TAjustesTerminal a;
  s.beginGroup(kGrupo);
  // Guarded by contains, so a stored empty key (no stop-all key) is kept, while a missing entry
  // keeps "Esc".
  if (s.contains(QStringLiteral("TeclaPararTudo")))
    a.teclaPararTudo = s.value(QStringLiteral("TeclaPararTudo")).toString();
  bool ok = false;
  const int segundos = s.value(QStringLiteral("SegundosFinais")).toInt(&ok);
  // Example: a stored 90 becomes 60 and -3 becomes 0; text that is not a number leaves the default
  // 5.
  if (ok) a.segundosFinais = qBound(0, segundos, TAjustesTerminal::kSegundosMaximo);
  a.atalhosGlobais = s.value(QStringLiteral("AtalhosGlobais"), false).toBool();
  a.pastaExibicao = s.value(QStringLiteral("PastaRegistroExibicao")).toString();
  const int placa = s.value(QStringLiteral("PlacaPreEscuta")).toInt(&ok);
  // Values of -1 and up are taken; anything lower leaves kSemPlaca.
  if (ok && placa >= -1) a.placaPreEscuta = placa;
  a.nomePlacaPreEscuta = s.value(QStringLiteral("NomePlacaPreEscuta")).toString();
  a.controleRemoto = s.value(QStringLiteral("ControleRemoto"), false).toBool();
  if (s.contains(QStringLiteral("ControleRemotoEndereco")))
    a.enderecoRemoto = s.value(QStringLiteral("ControleRemotoEndereco")).toString().trimmed();
  const int porta = s.value(QStringLiteral("ControleRemotoPorta")).toInt(&ok);
  // A port outside 0…65535 keeps the default 8765.
  if (ok && porta >= 0 && porta <= 65535) a.portaRemoto = porta;
  a.codigoRemoto = s.value(QStringLiteral("ControleRemotoCodigo")).toString().trimmed();
  a.alvoLoudness = playback::LerAlvoLoudness(s.value(QStringLiteral("AlvoLoudness")).toString());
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
  s.setValue(QStringLiteral("ControleRemoto"), a.controleRemoto);
  s.setValue(QStringLiteral("ControleRemotoEndereco"), a.enderecoRemoto);
  s.setValue(QStringLiteral("ControleRemotoPorta"), a.portaRemoto);
  s.setValue(QStringLiteral("ControleRemotoCodigo"), a.codigoRemoto);
  s.setValue(QStringLiteral("AlvoLoudness"), playback::TextoAlvoLoudness(a.alvoLoudness));
  s.endGroup();
  // sync writes the pending values to the file now, not at some later point.
  s.sync();
}

QString NovoCodigoAcesso() {
  static const char kLetras[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";  // no 0/O, 1/I
  QString codigo;
  // The alphabet holds 32 characters, so bounded(32) picks each with equal chance and never
  // reaches the terminating null.
  for (int i = 0; i < 12; ++i) codigo += QLatin1Char(kLetras[QRandomGenerator::system()->bounded(32)]);
  return codigo;
}

QString EnderecoPagina(const QString& endereco, int porta, const QString& codigo) {
  QHostAddress a(endereco);
  if (a == QHostAddress::AnyIPv4 || a == QHostAddress::Any || a == QHostAddress::AnyIPv6) {
    a = QHostAddress(QHostAddress::LocalHost);
    for (const QHostAddress& h : QNetworkInterface::allAddresses())
      if (!h.isLoopback() && h.protocol() == QAbstractSocket::IPv4Protocol) {
        a = h;
        break;
      }
  }
  // An IPv6 host needs brackets in a URL, so the port's colon is not read as part of the address.
  const QString host = a.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + a.toString() + u']' : a.toString();
  return QStringLiteral("http://%1:%2/#codigo=%3").arg(host).arg(porta).arg(codigo);
}

QString ArquivoAjustes() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(QStringLiteral("Kyrel/Sonopaine.conf"));
}

}  // namespace sono::editors
