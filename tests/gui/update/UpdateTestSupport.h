/*
 * Provides the shared pieces for update tests. fazerPacote writes a zip into a temporary folder,
 * and rotasDeAtualizacao has a TestUpdateServer offer it: the version page names "pacote.zip" and
 * the file is served at kCaminhoPacote. PerguntasTeste stands in for the operator: each message or
 * question of a run is kept as the dialogs::Request a message box would get and answered at once,
 * so tests compare textos() with the k… constants. The icones overloads read each step's icon from
 * a run or from the window, for comparison with lists built by etapas() from P, F, X and A.
 */
#pragma once
// What the update tests share: the server's standard routes for a run,
// packages made on the spot, the texts a run shows, and an operator who
// answers a run without a window.

#include <QTemporaryDir>
#include <QTest>

#include "platform/zip/ZipWriter.h"
#include "support/update/InstalacaoTeste.h"
#include "support/update/TestUpdateServer.h"
#include "platform/widgets/Dialogs.h"
#include "update/ExecucaoAtualizacao.h"
#include "update/U_Atualizacao.h"

namespace sono::test {

// The constants' accented text is decoded explicitly from UTF-8, so it compares equal to the
// QStrings a run shows.
inline QString u8(const char* s) { return QString::fromUtf8(s); }

inline const QString kErroEfetuar = u8("Erro, não foi possível efetuar a atualização");
inline const QString kSemInternet = u8("Não há conexão com a internet");
inline const QString kNada = u8("Não há atualizações disponíveis");
inline const QString kSemPermissao = u8("Cliente sem permissão para atualizações");
inline const QString kNaoBaixou = u8("Não foi possível baixar o arquivo de atualização");
inline const QString kNaoEfetuou = u8("Não foi possível efetuar a atualização");
inline const QString kErroDescompactar = u8("Erro ao descompactar o arquivo de atualização");
// The "\r\r" belongs to the exact text compared.
inline const QString kSucesso =
    u8("Atualização concluída com sucesso.\r\rReinicie o sistema para que as atualizações tenham efeito.");
inline const QString kFecharTerminais =
    u8("É necessário fechar o sistema Kyrel Sonopaine de todos os terminais da rede para continuar com a "
       "atualização");
inline const QString kCancelada = u8("Atualização cancelada");
inline const QString kNaoEncontrado = u8("Cliente não encontrado");
inline const QString kInformeCpf = u8("Informe o CPF/CNPJ:");
inline const QString kNaoAutenticado =
    u8("O pacote de atualização não foi instalado: veio por http sem uma assinatura do fabricante. Para atualizar, "
       "coloque a chave pública do fabricante (Atualizacao.pub) ao lado do programa ou use um servidor de "
       "atualizações https.");
inline const QString kAssinaturaNaoConfere =
    u8("O pacote de atualização não foi instalado: sua assinatura não confere com a chave Atualizacao.pub, com o "
       "pacote ou com o nome oferecido (ou está no formato antigo). Peça ao fabricante um pacote assinado de novo.");
inline const QString kVersaoNaoMaisNova =
    u8("O pacote de atualização não foi instalado: a versão que ele instala não é mais nova que a versão "
       "instalada.");
inline const QString kRestaurados =
    u8("Nenhum arquivo foi alterado: os arquivos substituídos voltaram a ser os de antes.");
inline const QString kBancoNaoRespondeu =
    u8("O banco de dados não respondeu a tempo: o script de atualização do banco de dados foi interrompido.");
inline const QString kNaoCompletou = u8("Não foi possível completar o download das atualizações.");
inline const QString kSemEspaco = u8("Não há espaço livre no disco para o arquivo de atualização.");
inline const QString kConexaoInterrompida =
    u8("A conexão com o servidor de atualizações foi interrompida antes do fim da transferência.");
inline const QString kServidorRecusou = u8("O servidor de atualizações recusou o pedido.");
inline const QString kServidorNaoRespondeu = u8("O servidor de atualizações não respondeu a tempo.");

// The exact path the package is served at. The server matches it as given.
inline constexpr char kCaminhoPacote[] = "/adm/atualiza/DADIDEZARORUZO/pacote.zip";

// A package of the given entries (name -> contents; a name ending in '/'
// is a folder).
inline QString fazerPacote(const QTemporaryDir& dir, const QList<QPair<QString, QByteArray>>& entradas,
                           const QString& nome = QStringLiteral("pacote.zip")) {
  const QString p = dir.filePath(nome);
  zip::ZipWriter w(p);
  for (const auto& [n, dados] : entradas) {
    // An entry whose name ends in '/' becomes a folder, and its contents are ignored. Entries are
    // written in list order.
    if (n.endsWith(u'/'))
      w.addFolder(n);
    else
      w.addData(n, dados);
  }
  // A package that cannot be closed aborts the whole test program rather than one case.
  if (!w.close()) qFatal("package: %s", qPrintable(w.errorString()));
  return p;
}

// The routes of a run that finds `pacote` (a file) as "pacote.zip".
inline void rotasDeAtualizacao(TestUpdateServer& s, const QString& pacote) {
  // The root page answers with a small HTML page; versao.asp answers with the package's name.
  s.on("/", Response::text("<html><body>ok</body></html>"));
  s.on("/adm/versao.asp", Response::text("pacote.zip"));
  Response p;
  p.file = pacote;
  p.contentType = "application/zip";
  s.on(kCaminhoPacote, p);
  // The last route answers "OK" to the client-version report.
  s.on("/adm/versao_atualiza_cliente.asp", Response::text("OK"));
}

// The operator of a run without a window: every message and question is
// written down as the request a message box would have been, and answered
// by `responder` (by default OK, and Cancel at a question).
class PerguntasTeste : public update::PerguntasAtualizacao {
 public:
  // With no responder given, perguntar() falls back to its default answers.
  explicit PerguntasTeste(dialogs::Responder responder = {}) : responder_(std::move(responder)) {}

  // Kept in the order they were asked.
  QList<dialogs::Request> pedidos;
  QStringList textos() const {
    QStringList out;
    for (const auto& r : pedidos) out << r.text;
    return out;
  }

  void informar(const QString& texto) override { perguntar({dialogs::Kind::Message, {}, texto, dialogs::Ok, {}, {}}); }
  void relatarErro(const QString& texto) override {
    perguntar({dialogs::Kind::Error, {}, texto, dialogs::Ok, {}, {}});
  }
  bool tentarNovamente(const QString& texto) override {
    dialogs::Request q{dialogs::Kind::Confirmation, {}, texto, dialogs::Retry | dialogs::Cancel, {}, {}};
    q.defaultButton = dialogs::Cancel;
    // With no responder, the answer is Cancel because the buttons hold no Ok. A run is therefore
    // never retried by default.
    return perguntar(q).button == dialogs::Retry;
  }
  QString informarCpfCnpj(const QString& texto) override {
    const dialogs::Answer a =
        perguntar({dialogs::Kind::Input, QStringLiteral("Kyrel Ressonia"), texto, dialogs::Ok | dialogs::Cancel, {}, {}});
    // The default answer is Ok with an empty value, so the CPF/CNPJ comes back empty. Cancel also
    // gives an empty string.
    return a.button == dialogs::Ok ? a.value : QString();
  }
  bool atualizarAgora(const QString& texto) override {
    dialogs::Request q{dialogs::Kind::Confirmation, {}, texto, dialogs::Yes | dialogs::No, {}, {}};
    q.defaultButton = dialogs::No;
    // With no responder, Yes/No gets Cancel, which is not Yes, so the update does not start.
    return perguntar(q).button == dialogs::Yes;
  }

 private:
  dialogs::Answer perguntar(const dialogs::Request& r) {
    pedidos << r;
    if (responder_) return responder_(r);
    // The default answer is Ok when the request offers it, otherwise Cancel.
    return dialogs::Answer{r.buttons & dialogs::Ok ? dialogs::Ok : dialogs::Cancel, {}};
  }
  dialogs::Responder responder_;
};

// One icon per step, from 0 to kEtapas − 1, in step order.
inline QList<int> icones(const update::TExecucaoAtualizacao& e) {
  QList<int> out;
  for (int i = 0; i < update::kEtapas; ++i) out << e.icone(static_cast<update::Etapa>(i));
  return out;
}

inline QList<int> icones(const TFrmAtualizacao& w) {
  QList<int> out;
  // The window is read for exactly 7 steps.
  for (int i = 0; i < 7; ++i) out << w.iconeEtapa(i);
  return out;
}

inline QList<int> etapas(std::initializer_list<int> v) { return QList<int>(v); }

// One-letter aliases keep expected rows short, for example etapas({F, F, A, P, P, P, P}).
constexpr int P = update::Pendente;
constexpr int F = update::Feita;
constexpr int X = update::Falhou;
constexpr int A = update::EmAndamento;

}  // namespace sono::test
