/*
 * Creates a fresh embedded database in a temporary installation folder and writes the folder's INI
 * so that [BANCO] CAMINHO names it. Tests seed profiles, buttons and the skin through a separate
 * Peer connection, and only then call start() to create the data module, which then sees those
 * rows as existing data. stop(), which the destructor also runs, destroys the module while the
 * folder still exists, since folder and db_ are destroyed after the destructor body.
 */
#pragma once
// A real data module over a fresh embedded database in a temporary
// installation folder, with helpers to add profiles and buttons.

#include <QByteArray>
#include <QString>
#include <memory>

#include "data/DM_Sonopaine.h"
#include "support/data/TestDatabase.h"

namespace sono::test {

struct BotaoDemo {
  QByteArray descricao;
  QByteArray arquivo = "a.wav";
  QByteArray atalho;        // empty: null
  QByteArray arquivoIcone;  // empty: null
  int indiceIcone = 0;
  QByteArray loop = "N";
};

class BoardFixture {
 public:
  BoardFixture() {
    db_ = folder.newDatabase();
    folder.writeIni("[BANCO]\r\nCAMINHO=" + db_.toLocal8Bit() + "\r\n");
  }
  ~BoardFixture() { stop(); }

  QString path() const { return folder.path(); }
  QString databasePath() const { return db_; }

  // A profile with its buttons, written from outside the data module;
  // returns its PBO_CODIGO.
  int addProfile(const QByteArray& nome, int tamanho, const QList<BotaoDemo>& botoes) {
    Peer peer(db_, kEmbeddedOnly);
    // The code is drawn from the generator before the insert, so the returned value is the one the
    // profile row actually holds.
    const int codigo =
        static_cast<int>(peer.scalar("SELECT GEN_ID(GEN_PERFILBOTOES, 1) FROM RDB$DATABASE").toInteger());
    peer.exec("INSERT INTO TB_PERFILBOTOES (PBO_CODIGO, PBO_DESCRICAO, PBO_TAMANHO) VALUES (" +
              QByteArray::number(codigo) + ", '" + nome + "', " + QByteArray::number(tamanho) + ")");
    int ordem = 0;
    for (const BotaoDemo& b : botoes) {
      // A null QByteArray becomes SQL NULL and anything else becomes a quoted literal, which is
      // why empty hotkeys and icon files are turned into null first.
      auto texto = [](const QByteArray& v) { return v.isNull() ? QByteArray("NULL") : "'" + v + "'"; };
      // BT_ORDEM counts from 1 in list order, so botoes(3) gives orders 1, 2 and 3; every button
      // is written with BT_TIPO 'E'.
      peer.exec(
          "INSERT INTO TB_SONOPAINE (BT_CODIGO, BT_ARQUIVO, BT_DESCRICAO, BT_LOOP, BT_ATALHO, PBO_CODIGO, "
          "BT_TIPO, BT_ARQUIVOICONE, BT_INDEXICONE, BT_ORDEM) VALUES (GEN_ID(GEN_SONOPAINE, 1), " +
          texto(b.arquivo) + ", " + texto(b.descricao) + ", " + texto(b.loop) + ", " +
          texto(b.atalho.isEmpty() ? QByteArray() : b.atalho) + ", " + QByteArray::number(codigo) + ", 'E', " +
          texto(b.arquivoIcone.isEmpty() ? QByteArray() : b.arquivoIcone) + ", " + QByteArray::number(b.indiceIcone) +
          ", " + QByteArray::number(++ordem) + ")");
    }
    return codigo;
  }

  void setSkin(const QByteArray& nome) {
    Peer peer(db_, kEmbeddedOnly);
    // UPDATE OR INSERT matching CFG_CODIGO 1 keeps a single configuration row however often this
    // is called; a null name stores NULL.
    peer.exec("UPDATE OR INSERT INTO TB_CONFIGURACAO (CFG_CODIGO, CFG_SKIN) VALUES (1, " +
              (nome.isNull() ? QByteArray("NULL") : "'" + nome + "'") + ") MATCHING (CFG_CODIGO)");
  }

  // Creates the data module as the start sequence does.
  TDM& start() {
    // The module is given the installation folder so it can find the INI written by the
    // constructor.
    dm_ = std::make_unique<TDM>(folder.path());
    dm_->DataModuleCreate();
    return *dm_;
  }
  void stop() { dm_.reset(); }
  TDM& dm() const { return *dm_; }

  TestFolder folder;

 private:
  QString db_;
  std::unique_ptr<TDM> dm_;
};

inline QList<BotaoDemo> botoes(int n) {
  QList<BotaoDemo> out;
  // Only the description is set, so botoes(2) gives "Botao 1" and "Botao 2" with every other field
  // at its BotaoDemo default.
  for (int i = 1; i <= n; ++i) out.append({"Botao " + QByteArray::number(i)});
  return out;
}

}  // namespace sono::test
