#include "Language.h"

namespace {

struct Entry {
    LanguageKey key;
    const char16_t* defaultText;
};

// Section, key and Spanish default of every entry, in the order of the table.
constexpr Entry Entries[LanguageEntryCount] = {
    {{"frmTolvane", "CAPTION"}, u"Convertidor SMP <-> MP3"},
    {{"gbSingleFile", "CAPTION"}, u"Convertir un solo archivo"},
    {{"btnConvertSingle", "CAPTION"}, u"Convertir"},
    {{"lblSOrigen", "CAPTION"}, u"Origen:"},
    {{"gbConvertBatch", "CAPTION"}, u"Convertir todos los archivos de un directorio"},
    {{"lblBOrigen", "CAPTION"}, u"Origen:"},
    {{"btnBatchConvert", "CAPTION"}, u"Convertir"},
    {{"chkNormalizar", "CAPTION"}, u"Normalizar"},
    {{"mnuConfig", "CAPTION"}, u"Configuración"},
    {{"mnuChangeKey", "CAPTION"}, u"Cambiar clave de encriptación"},
    {{"frmKey", "CAPTION"}, u"Cambiar llave"},
    {{"frmKey_btnOK", "CAPTION"}, u"Aceptar"},
    {{"frmKey_btnCancel", "CAPTION"}, u"Cancelar"},
    {{"frmKey_gbRotate", "CAPTION"}, u"Rotar bits"},
    {{"frmKey_gbXORkey", "CAPTION"}, u"Clave XOR"},
    {{"frmKey_lblTimes", "CAPTION"}, u"Veces"},
    {{"frmKey_lblTime", "CAPTION"}, u"Momento"},
    {{"frmKey_rgRotate_disabled", "CAPTION"}, u"Deshabilitado"},
    {{"frmKey_rgRotate_right", "CAPTION"}, u"Derecha"},
    {{"frmKey_rgRotate_left", "CAPTION"}, u"Izquierda"},
    {{"frmKey_cboTime_beforeXOR", "CAPTION"}, u"Antes de XOR"},
    {{"frmKey_cboTime_afterXOR", "CAPTION"}, u"Después de XOR"},
    {{"frmKey_SaveToFile", "CAPTION"}, u"Guardar llave como"},
    {{"frmKey_LoadFromFile", "CAPTION"}, u"Cargar llave"},
    {{"mnuChangelanguage", "CAPTION"}, u"Cambiar idioma"},
    {{"MESSAGES", "FILE_NOT_FOUND"}, u"No se encuentra el archivo: %s."},
    {{"MESSAGES", "SOURCE_DIR_NOT_FOUND"}, u"No existe el directorio origen."},
    {{"MESSAGES", "CONVERTION_TYPE_NOT_SELECTED"}, u"No se ha seleccionado el tipo de conversión."},
    {{"MESSAGES", "REPLACE_FILES_WARNING"},
     u"Este proceso reemplazará los archivos %s que puedan existir en el mismo directorio en que se encuentran los "
     u"archivos origen.\r\n¿Aún así desea continuar?"},
    {{"MESSAGES", "FILES_OF_TYPE_NOT_FOUND"}, u"No se encontraron archivos %s a convertir."},
    {{"MESSAGES", "CONVERTING_FILES"}, u"Convirtiendo archivos ..."},
    {{"MESSAGES", "PLEASE_WAIT"}, u"Por favor espere ..."},
    {{"MESSAGES", "CONVERTION_CANCELLED"}, u"Se cancelo el proceso, no todos los archivos fueron convertidos."},
    {{"MESSAGES", "CONVERSION_ENDED"}, u"La conversión ha terminado."},
    {{"MESSAGES", "SELECTED_FILE_DONT_EXISTS"}, u"El archivo seleccionado no existe."},
    {{"MESSAGES", "CONVERT"}, u"Convertir"},
    {{"MESSAGES", "CONVERT_TO"}, u"Convertir a %s"},
    {{"MESSAGES", "CONVERTING_FILE"}, u"Convirtiendo archivo ..."},
    {{"MESSAGES", "OVERWRITE_PROMPT"},
     u"El archivo destino ya existe, si continua se sobreescribirá su contenido.\r\n¿Aún así desea continuar?"},
    {{"MESSAGES", "COULD_NOT_CREATE_STREAM"}, u"No fué posible crear el stream (%s)"},
    {{"MESSAGES", "COULD_NOT_PLAY_FILE"}, u"No se le pudo dar play (%s)"},
    {{"CAPTION", "NORMALIZE_BEFORE"}, u"Normalizar mp3 antes de convertirlo"},
    {{"CAPTION", "NORMALIZE_AFTER"}, u"Normalizar mp3 resultante."},
    {{"CAPTION", "ENCRYPT"}, u"Encriptar (.mp3 -> .smp)"},
    {{"CAPTION", "DECRYPT"}, u"Desencriptar (.smp -> .mp3)"},
    {{"HINT", "PLAY"}, u"Reproducir"},
    {{"HINT", "STOP"}, u"Detener"},
    {{"HINT", "BROWSE_FILE"}, u"Elegir el archivo"},
    {{"HINT", "BROWSE_DIRECTORY"}, u"Elegir el directorio"},
    {{"HINT", "SAVE_KEY"}, u"Guardar la llave en un archivo"},
    {{"HINT", "LOAD_KEY"}, u"Cargar la llave de un archivo"},
    {{"MESSAGES", "NOT_MP3_RESULT"}, u"El archivo resultante no parece MP3; ¿fue encriptado con otra clave?"},
    {{"MESSAGES", "NOT_MP3_SOURCE"}, u"El archivo origen no parece MP3; ¿ya está encriptado?"},
    {{"MESSAGES", "NOT_MP3_RESULTS"},
     u"Archivos resultantes que no parecen MP3: %s. ¿Fueron encriptados con otra clave?"},
    {{"MESSAGES", "NOT_MP3_SOURCES"}, u"Archivos origen que no parecen MP3: %s. ¿Ya están encriptados?"},
    {{"MESSAGES", "VIEW_LEFT_MOUNTED"},
     u"Sigue montada ahí una vista cuyo programa terminó sin desmontarla; \"%s\" la quita."},
    {{"MESSAGES", "KEPT_KEYS"}, u"Al cambiar la llave, la anterior se conserva en %s"},
    {{"MESSAGES", "KEY_NOT_LOADED"},
     u"No se pudo cargar la llave %s:\r\n%s\r\nSin llave no se convierte ningún archivo ni se reproduce ningún .smp. "
     u"Elija una llave en Configuración > Cambiar clave de encriptación, o corrija el archivo."},
    {{"MESSAGES", "KEY_TOO_LONG"}, u"La llave de %s pasa de %s caracteres; no se guarda ni se usa cortada."},
    {{"MESSAGES", "KEY_FILE_LINE"}, u"%s, línea %s: %s"},
    {{"MESSAGES", "LANGUAGE_FILE_UNUSABLE"}, u"No se pudo usar el archivo de idioma %s: %s"},
    {{"MESSAGES", "LANGUAGE_FILE_NO_TEXTS"}, u"no contiene ningún texto del idioma"},
};

} // namespace

LanguageKey KeyOf(Text entry) {
    return Entries[static_cast<int>(entry)].key;
}

TLanguage& CurrentLanguage() {
    static TLanguage language;
    return language;
}

void GetDefaultLanguage(TLanguage& language) {
    for (int i = 0; i < LanguageEntryCount; ++i)
        language.Texts[i] = QString::fromUtf16(Entries[i].defaultText);
}

QString MessageText(Text entry) {
    const QString& text = CurrentLanguage()[entry];
    return text.isEmpty() ? QString::fromUtf16(Entries[static_cast<int>(entry)].defaultText) : text;
}
