#pragma once
// Browse mode and edit mode of a whole register form: one pass over the form's
// widgets that locks or unlocks each kind of control.
//
// Qt has no data-aware controls, so a widget counts as data-bound when it carries
// the property kDataFieldProperty (the field it shows). kTagProperty is the
// integer tag: 99 leaves a plain memo alone, 2 inverts a grid, navigator or
// button, 55 swaps a grid's colours. A widget with kNavigatorProperty set is the
// record navigator. Buttons with kSelfManagedProperty set are the screen's own
// action buttons, which the screen enables itself.
#include <QColor>
#include <QIcon>
#include <QString>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "screens/recordsetmodel.h"

class QBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tcese {
class Connection;
class RecordSet;
}  // namespace tcese
namespace tcese::ui {
class MessageSink;
}

namespace tcese::screens {

inline constexpr char kDataFieldProperty[] = "dataField";
inline constexpr char kTagProperty[] = "tag";
inline constexpr char kNavigatorProperty[] = "dbNavigator";
inline constexpr char kSelfManagedProperty[] = "selfManaged";

inline constexpr QRgb kLockedColour = qRgb(0xE8, 0xE8, 0xE8);  // 15263976, light grey
inline constexpr QRgb kGridColour = qRgb(0xEF, 0xEF, 0xE6);    // 15134703, pale cream

// Browse mode: data controls read-only and grey, grids and action buttons usable.
void BloqueiaCampos(QWidget* form);
// Edit mode: data controls usable, grids and action buttons locked.
void LiberaCampos(QWidget* form);

// The teal title band at the top of a register screen (object name "pnTitulo").
QLabel* titlePanel(QWidget* parent, const QString& text);

// A screen's action button; Enter in a grid or an edit never presses it.
QPushButton* actionButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon,
                          int minimumWidth = 110);

// The screens' icons, loaded once for any screen.
void loadScreenResources();

// Letters typed into `edit` become upper case, as in the screens' search boxes.
void setUpperCase(QLineEdit* edit);

// The search box of a list ("MaskEdit1" for the text, typed in upper case; one radio
// button per way of looking, the one at `checked` chosen; the button "Pesquisar").
// The button and Enter in the text call `search`.
struct SearchBox {
    QGroupBox* box = nullptr;
    QLineEdit* text = nullptr;
    std::vector<QRadioButton*> ways;
    QPushButton* button = nullptr;
};
SearchBox searchBox(QWidget* form, const QString& title, const QStringList& ways, int checked,
                    const std::function<void()>& search);

// A row holding only `w`, inset by `margin` at both ends.
QHBoxLayout* insetRow(QWidget* w, int margin = 8);

// A screen's list "DBGrid1" on `model`, its cells drawn by `draw`; column `stretch`
// (none when negative) takes the room left.
RecordSetView* listGrid(QWidget* form, RecordSetModel* model, int stretch, RecordSetDelegate::DrawColumnCell draw);

// Undoes the open transaction after a failure that is being reported; a failure to
// undo it adds nothing the user could act on.
void rollbackQuietly(Connection& c);

// Shows the court table `table` in a lookup's grid once it is read and has every field
// of `columns`; otherwise says why (`rs` left closed) and gives false.
bool openCourtLookup(QWidget* form, ui::MessageSink& sink, const std::filesystem::path& iniFile, std::string_view table,
                     RecordSet& rs, const std::vector<GridColumn>& columns, RecordSetModel* model, RecordSetView* grid);

// A row of buttons: `left` at the left end, `right` at the right end, `margin` at both.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right, int margin = 8);

// "Confirmar" and "Fechar" of a screen, with their captions and icons.
QPushButton* confirmarButton(QWidget* form);
QPushButton* fecharButton(QWidget* form);
// A lookup's way out without a choice: still "Fechar", captioned "Cancela&r".
QPushButton* cancelarButton(QWidget* form);

// The action bar of a register with a list: "Incluir", "Alterar" and "Excluir" at the
// left, "Confirmar" and "Fechar" at the right, added at the bottom of `outer`. The
// screen enables the buttons itself (kSelfManagedProperty); each click calls its handler.
struct ActionBar {
    QPushButton* incluir = nullptr;
    QPushButton* alterar = nullptr;
    QPushButton* excluir = nullptr;
    QPushButton* confirmar = nullptr;
    QPushButton* fechar = nullptr;
};
struct ActionHandlers {
    std::function<void()> incluir, alterar, excluir, confirmar, fechar;
};
ActionBar addActionBar(QWidget* form, QBoxLayout* outer, const ActionHandlers& on);

}  // namespace tcese::screens
