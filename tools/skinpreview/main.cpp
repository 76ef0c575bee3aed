// sono-skinpreview: the preview pictures the options window shows for the
// skins: a screenshot of the board in each skin, cut to its top left corner
// (top bar and first buttons) and made small.
//
//   sono-skinpreview <skins folder> <Icones.dll> <demo script> <output folder>
//
// Every <name>.skn of the skins folder gives <output folder>/<name>.jpg.
// The board is the demo installation's first profile, on a database made
// for the run in a temporary folder. Run offscreen
// (QT_QPA_PLATFORM=offscreen) with the project's fonts installed; e.g. from
// the build folder:
//   tools/skinpreview/sono-skinpreview ../assets/skins Icones.dll
//       ../assets/demo/demo.sql ../assets/skins/Images

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

#include "app/JanelaPrincipal.h"
#include "board/U_Sonopaine.h"
#include "data/DM_Sonopaine.h"
#include "data/Schema.h"
#include "platform/firebird/FbError.h"
#include "platform/skin/SkinData.h"
#include "platform/text/CodePage.h"

namespace {

// The window the shot is taken of, and the corner of it kept.
constexpr QSize kJanela(1024, 640);
constexpr QRect kCanto(0, 0, 464, 288);
// The picture's size: what the options window has room for.
constexpr QSize kPrevia(116, 72);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 4) {
    std::fputs("usage: sono-skinpreview <skins folder> <Icones.dll> <demo script> <output folder>\n", stderr);
    return 2;
  }
  const QDir skins(args[0]);
  QTemporaryDir pasta;
  const QString db = pasta.filePath(QStringLiteral("SONOPAINEDB.FDB"));
  try {
    QFile::copy(args[1], pasta.filePath(QStringLiteral("Icones.dll")));
    sono::data::createDatabase(db);
    sono::data::runScriptFile(db, args[2], pasta.path());
  } catch (const sono::fb::FbError& e) {
    std::fprintf(stderr, "sono-skinpreview: %s\n", qPrintable(e.message()));
    return 1;
  }
  QFile ini(pasta.filePath(QStringLiteral("BaseKyrel.ini")));
  if (!ini.open(QIODevice::WriteOnly)) return 1;
  ini.write("[BANCO]\r\nCAMINHO=" + sono::text::toAnsi(db) + "\r\n");
  ini.close();

  TDM dm(pasta.path());
  dm.DataModuleCreate();
  int feitas = 0;
  for (const QString& arquivo : skins.entryList({QStringLiteral("*.skn")}, QDir::Files, QDir::Name)) {
    dm.sd1->setSkinFile(skins.filePath(arquivo));
    dm.sd1->setActive(true);
    auto janela = sono::app::criarJanelaPrincipal(dm, pasta.path());
    janela->resize(kJanela);
    janela->show();
    QCoreApplication::processEvents();
    const QImage canto = janela->grab(kCanto).toImage();
    const QImage previa = canto.scaled(kPrevia, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString saida = QDir(args[3]).filePath(QFileInfo(arquivo).completeBaseName() + QStringLiteral(".jpg"));
    if (!previa.save(saida, "JPEG", 92)) {
      std::fprintf(stderr, "sono-skinpreview: cannot write %s\n", qPrintable(saida));
      return 1;
    }
    std::printf("%s\n", qPrintable(saida));
    ++feitas;
  }
  return feitas > 0 ? 0 : 1;
}
