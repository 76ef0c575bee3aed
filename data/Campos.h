#pragma once
// The names of the columns of the three tables, as the datasets of the data
// module have them. Only the data layer spells them: the windows bind their
// data-aware controls through these, and read and write whole rows through
// the row types (LinhaBotao.h, LinhaPerfil.h, LinhaConfiguracao.h).

#include <QLatin1StringView>

namespace sono::data::campos {

// TB_SONOPAINE: the buttons.
inline constexpr QLatin1StringView BT_CODIGO{"BT_CODIGO"};
inline constexpr QLatin1StringView BT_ARQUIVO{"BT_ARQUIVO"};
inline constexpr QLatin1StringView BT_DESCRICAO{"BT_DESCRICAO"};
inline constexpr QLatin1StringView BT_LOOP{"BT_LOOP"};
inline constexpr QLatin1StringView BT_ATALHO{"BT_ATALHO"};
inline constexpr QLatin1StringView VIN_CODIGO{"VIN_CODIGO"};
inline constexpr QLatin1StringView BT_TIPO{"BT_TIPO"};
inline constexpr QLatin1StringView BT_ARQUIVOICONE{"BT_ARQUIVOICONE"};
inline constexpr QLatin1StringView BT_INDEXICONE{"BT_INDEXICONE"};
inline constexpr QLatin1StringView BT_ORDEM{"BT_ORDEM"};

// TB_PERFILBOTOES: the profiles (PBO_CODIGO is also the button's profile).
inline constexpr QLatin1StringView PBO_CODIGO{"PBO_CODIGO"};
inline constexpr QLatin1StringView PBO_DESCRICAO{"PBO_DESCRICAO"};
inline constexpr QLatin1StringView PBO_TAMANHO{"PBO_TAMANHO"};

// TB_CONFIGURACAO: the configuration row.
inline constexpr QLatin1StringView CFG_CODIGO{"CFG_CODIGO"};
inline constexpr QLatin1StringView CFG_SKIN{"CFG_SKIN"};
inline constexpr QLatin1StringView CFG_IDIOMA{"CFG_IDIOMA"};
inline constexpr QLatin1StringView CFG_PLACASONOPAINE{"CFG_PLACASONOPAINE"};
inline constexpr QLatin1StringView CFG_BUFFERSSONOPAINE{"CFG_BUFFERSSONOPAINE"};
inline constexpr QLatin1StringView CFG_GUID{"CFG_GUID"};
inline constexpr QLatin1StringView CFG_VERSAO{"CFG_VERSAO"};

}  // namespace sono::data::campos
