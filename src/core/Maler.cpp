/*
 * Builds the form from TSTREICHER on construction and unloads it on destruction.
 */
#include "core/Maler.h"

#include "core/StreicherForm.h"

TStreicher* Streicher = nullptr;

TStreicher::TStreicher() : TForm(TSTREICHER.Window) {
    Load(*this, TSTREICHER.Events, Sauron, Uhr);
}

TStreicher::~TStreicher() {
    Unload();
}
