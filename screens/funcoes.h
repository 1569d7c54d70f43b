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

#include <functional>
#include <initializer_list>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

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

// The icons of the application library's resources, loaded once for any screen.
void loadScreenResources();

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

// The same bar on a form whose buttons and handlers carry the register's usual names.
template <class Form>
void addActionBar(Form* form, QBoxLayout* outer) {
    const ActionBar bar = addActionBar(form, outer,
                                       {.incluir = [form] { form->BTNINCLUIRClick(); },
                                        .alterar = [form] { form->btnAlterarClick(); },
                                        .excluir = [form] { form->BtnexcluirClick(); },
                                        .confirmar = [form] { form->ConfirmarClick(); },
                                        .fechar = [form] { form->FecharClick(); }});
    form->BTNINCLUIR = bar.incluir;
    form->btnAlterar = bar.alterar;
    form->Btnexcluir = bar.excluir;
    form->Confirmar = bar.confirmar;
    form->Fechar = bar.fechar;
}

}  // namespace tcese::screens
