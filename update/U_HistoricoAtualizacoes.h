#pragma once
// The update history window: the update server's page of the changes in
// the installed version, in an embedded browser. Made anew for each
// opening and freed when it closes; it keeps its built-in texts (it is not
// translated).

#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QUrl>

class QWebEngineView;
class TDM;

class TFrmHistoricoAtualizacoes : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmHistoricoAtualizacoes(TDM& dm, QWidget* parent = nullptr);
  ~TFrmHistoricoAtualizacoes() override;

  void FormShow();
  void BSairClick();
  // Esc closes the window, from the window or from inside the page.
  bool FormKeyDown(int key);

  // The page shown: the history page for the version the data module holds.
  QUrl enderecoPagina() const;

  QWebEngineView* webHistoricoAtualizacoes;
  QFrame* Panel1;
  QPushButton* BSair;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void vigiarTeclas(QObject* o);
  TDM& dm_;
};

namespace sono::update {

// Qt WebEngine refuses its sandbox to root; it is switched off then (the
// page shown is the maker's own). Call before the first page is made.
void prepararNavegadorEmbutido();

}  // namespace sono::update
