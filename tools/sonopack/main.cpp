// sono-pack: makes update packages.
//   sono-pack build --from <folder> [--script <file.sql>] -o <package.zip>
//   sono-pack keygen --public <Atualizacao.pub> --secret <file.key>
//   sono-pack sign --secret <file.key> --versao <V> <package.zip>   (writes <package.zip>.sig)
//   sono-pack verify --public <Atualizacao.pub> <package.zip> [<signature>]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <cstdio>

#include "tools/sonopack/PackageBuilder.h"

namespace {

// Prints the synopsis to stderr and returns 2. Every malformed command line ends with that status,
// which keeps it apart from 1 for a failed operation and 3 for an old-format signature.
int usage() {
  std::fputs(
      "usage: sono-pack build --from <folder> [--script <file.sql>] -o <package.zip>\n"
      "       sono-pack build --script <file.sql> -o <package.zip>\n"
      "       sono-pack keygen --public <Atualizacao.pub> --secret <file.key>\n"
      "       sono-pack sign --secret <file.key> --versao <version it installs> <package.zip>\n"
      "       sono-pack verify --public <Atualizacao.pub> <package.zip> [<signature>]\n",
      stderr);
  return 2;
}

// "--key value" pairs and the words left.
bool parse(const QStringList& args, QMap<QString, QString>& options, QStringList& rest) {
  // Any word that begins with '-' takes the next word as its value, whatever that word is. For
  // example "-o out.zip pkg" gives options {-o: out.zip} and rest [pkg]. A repeated option keeps
  // its last value, because insert overwrites.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i].startsWith(u'-')) {
      // An option given as the last word has no value, so the whole line is refused.
      if (i + 1 >= args.size()) return false;
      options.insert(args[i], args[i + 1]);
      ++i;
    } else {
      rest << args[i];
    }
  }
  return true;
}

// Reports an operation's error text on stderr with the tool's prefix and returns exit status 1.
int failed(const QString& error) {
  std::fprintf(stderr, "sono-pack: %s\n", qPrintable(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Drops the program's own path. The first word left is the command, and parse only sees the
  // words after it.
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) return usage();
  QMap<QString, QString> o;
  QStringList rest;
  if (!parse(args.mid(1), o, rest)) return usage();
  const QString command = args[0];
  QString error;
  if (command == u"build") {
    // "-o" takes precedence, and "--output" is used only when "-o" is absent.
    const QString out = o.value(QStringLiteral("-o"), o.value(QStringLiteral("--output")));
    const QString from = o.value(QStringLiteral("--from"));
    const QString script = o.value(QStringLiteral("--script"));
    // A build needs an output and at least one of a folder or a script. Stray positional words are
    // refused, so a word that was meant as an option value is not silently dropped.
    if (out.isEmpty() || (from.isEmpty() && script.isEmpty()) || !rest.isEmpty()) return usage();
    QElapsedTimer t;
    t.start();
    sono::pack::PackageStats stats;
    if (!sono::pack::buildPackage(from, script, out, &error, &stats)) return failed(error);
    std::printf("%s: %d files, %lld bytes, in %lld ms\n", qPrintable(out), stats.files,
                static_cast<long long>(stats.bytes), static_cast<long long>(t.elapsed()));
    return 0;
  }
  if (command == u"keygen") {
    const QString pub = o.value(QStringLiteral("--public"));
    const QString sec = o.value(QStringLiteral("--secret"));
    if (pub.isEmpty() || sec.isEmpty() || !rest.isEmpty()) return usage();
    if (!sono::pack::generateKeys(pub, sec, &error)) return failed(error);
    std::printf("public key: %s (beside the executable as Atualizacao.pub)\nsecret key: %s (keep it safe)\n",
                qPrintable(pub), qPrintable(sec));
    return 0;
  }
  if (command == u"sign") {
    const QString sec = o.value(QStringLiteral("--secret"));
    const QString versao = o.value(QStringLiteral("--versao"));
    // Takes exactly one positional word, the package. signPackage writes the signature beside it,
    // and the path printed below is that package name plus ".sig".
    if (sec.isEmpty() || versao.isEmpty() || rest.size() != 1) return usage();
    if (!sono::pack::signPackage(rest[0], sec, versao, &error)) return failed(error);
    std::printf("%s.sig\n", qPrintable(rest[0]));
    return 0;
  }
  if (command == u"verify") {
    const QString pub = o.value(QStringLiteral("--public"));
    if (pub.isEmpty() || rest.isEmpty() || rest.size() > 2) return usage();
    // Without a second word, the signature is looked for at the package path plus ".sig", the same
    // name the sign command prints.
    const QString sig = rest.size() == 2 ? rest[1] : rest[0] + QStringLiteral(".sig");
    sono::crypto::PackageManifest m;
    // Only Good exits with 0. OldFormat exits with 3, and Bad falls through to failed() with 1, so
    // a script that checks for 0 accepts only a good signature.
    switch (sono::pack::verifyPackage(rest[0], sig, pub, &error, &m)) {
      case sono::pack::Verification::Good:
        std::printf("%s: signature good (package %s, version %s)\n", qPrintable(rest[0]), qPrintable(m.name),
                    qPrintable(m.version));
        return 0;
      case sono::pack::Verification::OldFormat:
        // Exit status 3: a shipping script must not take it for good.
        std::fprintf(stderr, "sono-pack: %s\n", qPrintable(error));
        return 3;
      case sono::pack::Verification::Bad:
        break;
    }
    return failed(error);
  }
  // An unknown command also gets the usage text and status 2.
  return usage();
}
