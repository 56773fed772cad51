// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"
#include "AppError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// "spa.lan" as written from scratch, in UTF-8 here; the file holds it in Windows-1252.
const char16_t SpanishFile[] = uR"([frmTolvane]
CAPTION=Convertidor SMP <-> MP3
[gbSingleFile]
CAPTION=Convertir un solo archivo
[btnConvertSingle]
CAPTION=Convertir
[lblSOrigen]
CAPTION=Origen:
[gbConvertBatch]
CAPTION=Convertir todos los archivos de un directorio
[lblBOrigen]
CAPTION=Origen:
[btnBatchConvert]
CAPTION=Convertir
[chkNormalizar]
CAPTION=Normalizar
[mnuConfig]
CAPTION=Configuración
[mnuChangeKey]
CAPTION=Cambiar clave de encriptación
[mnuChangelanguage]
CAPTION=Cambiar idioma
[frmKey]
CAPTION=Cambiar llave
[frmKey_btnOK]
CAPTION=Aceptar
[frmKey_btnCancel]
CAPTION=Cancelar
[frmKey_gbRotate]
CAPTION=Rotar bits
[frmKey_gbXORkey]
CAPTION=Clave XOR
[frmKey_lblTimes]
CAPTION=Veces
[frmKey_lblTime]
CAPTION=Momento
[frmKey_rgRotate_disabled]
CAPTION=Deshabilitado
[frmKey_rgRotate_right]
CAPTION=Derecha
[frmKey_rgRotate_left]
CAPTION=Izquierda
[frmKey_cboTime_beforeXOR]
CAPTION=Antes de XOR
[frmKey_cboTime_afterXOR]
CAPTION=Después de XOR
[frmKey_SaveToFile]
CAPTION=Guardar llave como
[frmKey_LoadFromFile]
CAPTION=Cargar llave
[MESSAGES]
FILE_NOT_FOUND=No se encuentra el archivo: %s.
SOURCE_DIR_NOT_FOUND=No existe el directorio origen.
CONVERTION_TYPE_NOT_SELECTED=No se ha seleccionado el tipo de conversión.
REPLACE_FILES_WARNING=Este proceso reemplazará los archivos %s que puedan existir en el mismo directorio en que se encuentran los archivos origen.\r\n¿Aún así desea continuar?
FILES_OF_TYPE_NOT_FOUND=No se encontraron archivos %s a convertir.
CONVERTING_FILES=Convirtiendo archivos ...
PLEASE_WAIT=Por favor espere ...
CONVERTION_CANCELLED=Se cancelo el proceso, no todos los archivos fueron convertidos.
CONVERSION_ENDED=La conversión ha terminado.
SELECTED_FILE_DONT_EXISTS=El archivo seleccionado no existe.
CONVERT=Convertir
CONVERT_TO=Convertir a %s
CONVERTING_FILE=Convirtiendo archivo ...
OVERWRITE_PROMPT=El archivo destino ya existe, si continua se sobreescribirá su contenido.\r\n¿Aún así desea continuar?
COULD_NOT_CREATE_STREAM=No fué posible crear el stream (%s)
COULD_NOT_PLAY_FILE=No se le pudo dar play (%s)
NOT_MP3_RESULT=El archivo resultante no parece MP3; ¿fue encriptado con otra clave?
NOT_MP3_SOURCE=El archivo origen no parece MP3; ¿ya está encriptado?
NOT_MP3_RESULTS=Archivos resultantes que no parecen MP3: %s. ¿Fueron encriptados con otra clave?
NOT_MP3_SOURCES=Archivos origen que no parecen MP3: %s. ¿Ya están encriptados?
VIEW_LEFT_MOUNTED=Sigue montada ahí una vista cuyo programa terminó sin desmontarla; \"%s\" la quita.
KEPT_KEYS=Al cambiar la llave, la anterior se conserva en %s
KEY_NOT_LOADED=No se pudo cargar la llave %s:\r\n%s\r\nSin llave no se convierte ningún archivo ni se reproduce ningún .smp. Elija una llave en Configuración > Cambiar clave de encriptación, o corrija el archivo.
KEY_TOO_LONG=La llave de %s pasa de %s caracteres; no se guarda ni se usa cortada.
KEY_FILE_LINE=%s, línea %s: %s
LANGUAGE_FILE_UNUSABLE=No se pudo usar el archivo de idioma %s: %s
LANGUAGE_FILE_NO_TEXTS=no contiene ningún texto del idioma
CLI_MISSING_COMMAND=falta el comando
CLI_UNKNOWN_COMMAND=comando desconocido \'%s\'
CLI_UNKNOWN_OPTION=opción desconocida \'%s\'
CLI_UNKNOWN_LEADING_OPTION=opción desconocida \'%s\' antes del comando
CLI_OPTION_TAKES_NO_VALUE=la opción \'%s\' no lleva valor
CLI_OPTION_NEEDS_VALUE=la opción \'%s\' necesita un valor
CLI_MISSING_OPERAND=falta un operando
CLI_EXTRA_OPERAND=operando de más \'%s\'
CLI_INVALID_TARGET=--to lleva smp o mp3, no \'%s\'
CLI_INVALID_DEVICE=dispositivo no válido \'%s\'
CLI_SKIPPED_NOT_REGULAR=No es un archivo regular; se omite.
CLI_DESTINATIONS_EXIST=Estos archivos ya existen: %s. No se convirtió nada; --force los reemplaza.
CLI_AND_MORE=%s y %s más
CLI_LOOKS_LIKE_MP3=parece MP3
CLI_DOES_NOT_LOOK_LIKE_MP3=no parece MP3
CLI_CANNOT_TELL_MP3=no se puede saber si es MP3 (muy corto o dañado)
CLI_NO_KEY_FITS=ninguna clave lo desencripta en MP3
CLI_KEYS_FIT=lo desencripta en MP3: %s
CLI_KEYS_CANNOT_TELL=no se puede saber si lo desencripta en MP3: %s
CLI_NOT_WRITTEN_STRICT=No se escribió (--strict).
CLI_NOT_MP3_COUNT=Archivos que no parecen MP3: %s.
CLI_NOT_MP3_NOT_WRITTEN_COUNT=Archivos que no parecen MP3 y no se escribieron: %s.
CLI_MOUNT_UNSCRAMBLED=\"%s\" se muestra desencriptado en \"%s\" hasta Ctrl-C o \"fusermount3 -u %s\".
CLI_MOUNT_SCRAMBLED=\"%s\" se muestra encriptado en \"%s\" hasta Ctrl-C o \"fusermount3 -u %s\".
CLI_NOT_LEVELLED=No se normalizó: %s
CLI_WRONG_KEY=(¿clave equivocada?)
CLI_STDOUT_FAILED=No se puede escribir en la salida estándar. %s
CLI_REKEY_NOT_FITTING=la clave anterior no lo desencripta en MP3; se deja como está
CLI_REKEY_SUMMARY=Reencriptados: %s. Ya hechos: %s. No encajan con la clave anterior: %s. Fallidos: %s.
CLI_NO_KEPT_KEY=No hay ninguna llave conservada en %s; indique la clave anterior con --from.
CANNOT_OPEN_FILE=Cannot open file \"%s\". %s
CANNOT_CREATE_FILE=Cannot create file \"%s\". %s
CANNOT_READ_FILE=Cannot read file \"%s\". %s
CANNOT_WRITE_FILE=Cannot write file \"%s\". %s
NOT_A_REGULAR_FILE=No es un archivo regular.
UNABLE_TO_WRITE=Unable to write to %s. %s
NOT_AN_INTEGER=\'%s\' is not a valid integer value.
CANNOT_CREATE_FOLDER=No se puede crear la carpeta. %s
CANNOT_WRITE_FOLDER=No se puede escribir en la carpeta. %s
FILE_TOO_LARGE=El archivo ocupa más de %s MiB.
SHARED_DESTINATION=\"%s\" y \"%s\" se convertirían ambos en \"%s\". No se convirtió nada.
KEY_VALUE_MISSING=El archivo de clave no tiene el valor %s en su sección [%s].
CANNOT_OPEN_FOLDER=No se puede abrir la carpeta. %s
CANNOT_MOUNT=No se puede montar aquí. %s
MOUNT_POINT_NOT_EMPTY=No se puede montar aquí: la carpeta no está vacía.
MOUNT_POINT_INSIDE=No se puede montar aquí: está dentro de la carpeta que mostraría.
FUSE_UNAVAILABLE=FUSE no está disponible en esta máquina. %s
CANNOT_UNMOUNT=No se pudo desmontar. La vista quedó separada; los programas que aún la leen pierden sus archivos.
GAIN_READ_ONLY=Es de solo lectura; no fue posible normalizarlo.
GAIN_NO_PROGRAM_FOR_TYPE=No hay programa de normalización para este tipo de archivo.
GAIN_PROGRAM_MISSING=No se encuentra el programa de normalización (%s).
GAIN_READ_ONLY_BOX=El archivo %s es de solo lectura.\r\nNo fué posible normalizarlo.
GAIN_PROGRAM_MISSING_BOX=No se encuentra el programa de normalización (%s)
GAIN_NOT_STARTED=No se pudo ejecutar el programa de normalización.
GAIN_ENDED_ABNORMALLY=%s terminó de forma anormal.
GAIN_EXIT_STATUS=%s terminó con el estado de salida %s.
GAIN_ARGUMENT=No se puede pasar el archivo al programa de normalización. %s
GAIN_DAMAGED=%s no dejó el mismo audio MP3; el archivo quedó como estaba.
GAIN_HARD_LINKS=Tiene otros enlaces duros; no se normalizó para no separarlos.
AUDIO_ERROR_UNKNOWN=some other mystery problem
AUDIO_ERROR_0=all is OK
AUDIO_ERROR_1=memory error
AUDIO_ERROR_2=can\'t open the file
AUDIO_ERROR_3=can\'t find a free sound driver
AUDIO_ERROR_4=the sample buffer was lost
AUDIO_ERROR_5=invalid handle
AUDIO_ERROR_6=unsupported sample format
AUDIO_ERROR_7=invalid position
AUDIO_ERROR_8=BASS_Init has not been successfully called
AUDIO_ERROR_9=BASS_Start has not been successfully called
AUDIO_ERROR_14=already initialized/paused/whatever
AUDIO_ERROR_18=can\'t get a free channel
AUDIO_ERROR_19=an illegal type was specified
AUDIO_ERROR_20=an illegal parameter was specified
AUDIO_ERROR_21=no 3D support
AUDIO_ERROR_22=no EAX support
AUDIO_ERROR_23=illegal device number
AUDIO_ERROR_24=not playing
AUDIO_ERROR_25=illegal sample rate
AUDIO_ERROR_27=the stream is not a file stream
AUDIO_ERROR_29=no hardware voices available
AUDIO_ERROR_31=the MOD music has no sequence data
AUDIO_ERROR_32=no internet connection could be opened
AUDIO_ERROR_33=couldn\'t create the file
AUDIO_ERROR_34=effects are not available
AUDIO_ERROR_37=requested data is not available
AUDIO_ERROR_38=the channel is/isn\'t a \"decoding channel\"
AUDIO_ERROR_39=a sufficient DirectX version is not installed
AUDIO_ERROR_40=connection timedout
AUDIO_ERROR_41=unsupported file format
AUDIO_ERROR_42=unavailable speaker
AUDIO_ERROR_43=invalid BASS version (used by add-ons)
AUDIO_ERROR_44=codec is not available/supported
AUDIO_ERROR_45=the channel/file has ended
AUDIO_ERROR_46=the device is busy
LEVELLING_FILES=Nivelando volumen ...
BAD_JOBS=--jobs necesita un número entero de 1 o más, no \'%s\'
PROGRESS_CANCEL=Cancelar
FILTER_SUPPORTED_FILES=Archivos soportados (.smp y .mp3)
FILTER_MP3_FILES=Archivos .mp3
FILTER_SMP_FILES=Archivos .smp
FILTER_LANGUAGE_FILES=Archivos de idioma
CHOOSE_LANGUAGE=Elegir el idioma
REPLACE_FILES_COUNT=Ya existen %s archivos %s que se reemplazarían.
LEVELLING_REWRITES_SOURCES=Al normalizar se reescriben los archivos MP3 origen.
CLI_TRY_HELP=Pruebe \'%s --help\'.
SYSTEM_ENOENT=No existe el archivo o el directorio
SYSTEM_EACCES=Permiso denegado
SYSTEM_EPERM=Operación no permitida
SYSTEM_ENOSPC=No queda espacio en el dispositivo
SYSTEM_EROFS=Sistema de archivos de solo lectura
SYSTEM_EEXIST=El archivo ya existe
SYSTEM_EISDIR=Es un directorio
SYSTEM_ENOTDIR=No es un directorio
SYSTEM_EBUSY=Dispositivo o recurso ocupado
SYSTEM_EIO=Error de entrada/salida
SYSTEM_EMLINK=Demasiados enlaces
SYSTEM_ENAMETOOLONG=Nombre de archivo demasiado largo
NOT_DURABLE=El archivo \"%s\" se escribió, pero podría no sobrevivir a un corte de energía. %s
CANNOT_DELETE_FILE=No se puede borrar el archivo \"%s\". %s
KEYS_FOLDER_NOT_PRIVATE=La carpeta no es solo suya (es de otro usuario u otros pueden escribir en ella); no se guarda ninguna llave ahí y la llave no se cambió.
KEY_ITEM_TOO_LARGE=\'%s\' pasa de 255: cada número de la llave va de 0 a 255.
KEY_CHANGES_NOTHING_PROMPT=Esta llave no cambia nada: los archivos .smp serían iguales a sus MP3.\r\n¿Guardarla de todos modos?
KEY_CHANGES_NOTHING=La llave en uso no cambia nada: los archivos .smp quedan iguales a sus MP3.
KEY_FITS=La llave %s sí lo desencripta en MP3.
CLI_USE_KEY=Para usarla: %s
CLI_IS_A_FOLDER=es una carpeta; batch convierte los archivos de una carpeta.
NO_AUDIO_OUTPUT=No hay salida de sonido: no se encontró un servidor de sonido ni un dispositivo de audio.
REKEY_CHOOSE_FOLDER=Elija la carpeta cuyos archivos .smp se reencriptan con la llave en uso
REKEY_CHOOSE_OLD_KEY=Los archivos .smp de \"%s\" y de sus subcarpetas están encriptados con la llave conservada:
REKEY_NO_KEPT_KEY=No hay ninguna llave conservada en %s: la llave nunca se cambió, así que ningún archivo tiene una llave anterior.
REKEY_ENDED=La reencriptación ha terminado.
REKEY_CANCELLED=Se canceló la reencriptación: los archivos que no se alcanzaron conservan la llave anterior.
REKEY_MORE_FILES=... y %s más.
SYNC_KEY_CHANGED=La llave cambió desde la última sincronización de \"%s\" y %s archivos .smp de la sincronización están encriptados con otra llave. No se convirtió nada: reencríptelos con \'tolvane-cli rekey\' o conviértalo todo de nuevo con --force.
SYNC_PROGRESS=Archivos %s/%s, %s/%s, quedan %s
CLI_SYNC_WOULD_MAKE=se convertiría en \"%s\"
CLI_SYNC_WOULD_DELETE=se borraría: su origen ya no existe
CLI_SYNC_SUMMARY=Convertidos: %s. Al día: %s. Borrados: %s. Fallidos: %s.
CLI_SYNC_PLAN_SUMMARY=Por convertir: %s. Al día: %s. Por borrar: %s.
[CAPTION]
NORMALIZE_BEFORE=Normalizar mp3 antes de convertirlo
NORMALIZE_AFTER=Normalizar mp3 resultante.
ENCRYPT=Encriptar (.mp3 -> .smp)
DECRYPT=Desencriptar (.smp -> .mp3)
[HINT]
PLAY=Reproducir
STOP=Detener
BROWSE_FILE=Elegir el archivo
BROWSE_DIRECTORY=Elegir el directorio
SAVE_KEY=Guardar la llave en un archivo
LOAD_KEY=Cargar la llave de un archivo
[mnuRekeyFolder]
CAPTION=Reencriptar una carpeta con la llave en uso
)";

// Returns a fresh table filled by GetDefaultLanguage, the built-in Spanish texts, so each test
// compares against its own copy.
TLanguage Defaults() {
    TLanguage language;
    GetDefaultLanguage(language);
    return language;
}

// Gives each test its own temporary folder, removed with the fixture, so files written by one test
// never reach another.
class LanguageFileTest : public ::testing::Test {
protected:
    // Every test of the fixture writes and reads this one file name inside the temporary folder.
    QString Path() const { return m_dir.filePath(u"test.lan"_s); }
    // Writes the bytes as they are, then reads them into an empty table. Keys the file lacks come
    // out with their defaults, as MissingKeysKeepTheirDefaults shows.
    TLanguage Read(const QByteArray& content) const {
        WriteAll(Path(), content);
        TLanguage language;
        ReadLanguageFile(Path(), language);
        return language;
    }

    QTemporaryDir m_dir;
};

TEST(Language, DefaultsAndKeys) {
    const TLanguage language = Defaults();
    // Walks every entry by index, so an entry added to the table without a default text fails
    // here.
    for (int i = 0; i < LanguageEntryCount; ++i) {
        EXPECT_FALSE(language.Texts[i].isEmpty()) << i;
        const auto entry = static_cast<Text>(i);
        // Lists the entries that hold more than one %s, with their counts. Every other entry falls
        // back to one or none below.
        const QMap<Text, int> placeholders{{Text::KEY_NOT_LOADED, 2},
                                           {Text::KEY_TOO_LONG, 2},
                                           {Text::KEY_FILE_LINE, 3},
                                           {Text::LANGUAGE_FILE_UNUSABLE, 2}};
        // Lists, by index or by name, the entries whose default holds exactly one %s.
        const bool hasPlaceholder = QList<int>{25,
                                               28,
                                               29,
                                               36,
                                               39,
                                               40,
                                               int(Text::NOT_MP3_RESULTS),
                                               int(Text::NOT_MP3_SOURCES),
                                               int(Text::VIEW_LEFT_MOUNTED),
                                               int(Text::KEPT_KEYS),
                                               int(Text::BAD_JOBS)}
                                        .contains(i);
        // The messages of the command line have as many placeholders as they need (EnglishFileTest).
        if (i <= int(Text::LANGUAGE_FILE_NO_TEXTS)) {
            // For example, KEY_FILE_LINE must hold three %s, an entry in the list above one, and
            // any other entry none.
            EXPECT_EQ(language.Texts[i].count(u"%s"_s), placeholders.value(entry, hasPlaceholder ? 1 : 0)) << i;
        }
        // A line break inside a text is allowed only in these entries; every other default must
        // stay on one line.
        EXPECT_EQ(language.Texts[i].contains(u"\r\n"_s), i == 28 || i == 38 || entry == Text::KEY_NOT_LOADED ||
                                                             entry == Text::KEY_CHANGES_NOTHING_PROMPT ||
                                                             entry == Text::GAIN_READ_ONLY_BOX)
            << i;
    }
    // The accented letter must come out of the table as one character.
    EXPECT_EQ(language[Text::mnuConfig_CAPTION], u"Configuraci\u00F3n"_s);
    EXPECT_EQ(language[Text::OVERWRITE_PROMPT],
              u"El archivo destino ya existe, si continua se sobreescribir\u00E1 su contenido.\r\n"
              u"\u00BFA\u00FAn as\u00ED desea continuar?"_s);
    // A control's caption lives in a section named after the control. The message, caption and
    // hint entries each share one section, with the entry's name as the key.
    EXPECT_STREQ(KeyOf(Text::mnuChangelanguage_CAPTION).Section, "mnuChangelanguage");
    EXPECT_STREQ(KeyOf(Text::frmKey_gbXORkey).Section, "frmKey_gbXORkey");
    EXPECT_STREQ(KeyOf(Text::CONVERT).Section, "MESSAGES");
    EXPECT_STREQ(KeyOf(Text::CONVERT).Key, "CONVERT");
    EXPECT_STREQ(KeyOf(Text::DECRYPT).Section, "CAPTION");
    EXPECT_STREQ(KeyOf(Text::DECRYPT).Key, "DECRYPT");
    EXPECT_STREQ(KeyOf(Text::HINT_BROWSE_DIRECTORY).Section, "HINT");
    EXPECT_STREQ(KeyOf(Text::HINT_BROWSE_DIRECTORY).Key, "BROWSE_DIRECTORY");

    // The directions point the way their buttons convert.
    EXPECT_EQ(language[Text::ENCRYPT], u"Encriptar (.mp3 -> .smp)"_s);
    EXPECT_EQ(language[Text::DECRYPT], u"Desencriptar (.smp -> .mp3)"_s);
    // Each picture-only control has a name of its own.
    QSet<QString> hints;
    // HINT_PLAY to HINT_LOAD_KEY is a run of six entries, so a set of six texts means no two hints
    // share a text.
    for (int i = static_cast<int>(Text::HINT_PLAY); i <= static_cast<int>(Text::HINT_LOAD_KEY); ++i)
        hints.insert(language.Texts[i]);
    EXPECT_EQ(hints.size(), 6);
}

TEST(Language, CurrentLanguageIsOneTableThatStartsEmpty) {
    // The shared table starts empty, and writes through CurrentLanguage() reach the same object.
    // The last line empties it again so the tests that follow see it as it started.
    EXPECT_EQ(CurrentLanguage(), TLanguage());
    CurrentLanguage()[Text::CONVERT] = u"x"_s;
    EXPECT_EQ(CurrentLanguage()[Text::CONVERT], u"x"_s);
    CurrentLanguage() = TLanguage();
}

TEST_F(LanguageFileTest, SpanishFileIsWrittenInWindows1252InTableOrder) {
    SaveLanguage(Path(), Defaults());
    const QByteArray bytes = ReadAll(Path());
    // The expected bytes come from re-encoding the UTF-8 copy above.
    QStringEncoder windows1252("windows-1252");
    QByteArray expected = windows1252(QString::fromUtf16(SpanishFile));
    // Only real line ends become CRLF. The \r\n inside values are backslash letters in the raw
    // text and stay as they are.
    expected.replace("\n", "\r\n");
    EXPECT_EQ(bytes, expected);
    // These spot-check the start of the file, an accented letter stored as one byte, and a line
    // break inside a value written as backslash escapes.
    EXPECT_TRUE(bytes.startsWith("[frmTolvane]\r\nCAPTION=Convertidor SMP <-> MP3\r\n"
                                 "[gbSingleFile]\r\nCAPTION=Convertir un solo archivo\r\n"));
    EXPECT_TRUE(bytes.contains("CAPTION=Configuraci\xF3n\r\n"));
    EXPECT_TRUE(bytes.contains("archivos origen.\\r\\n\xBF\x41\xFAn as\xED desea continuar?\r\n"));
    // In UTF-8, 0xC3 would begin each of these accented letters, so its absence rules that
    // encoding out.
    EXPECT_FALSE(bytes.contains("\xC3")); // no UTF-8
}

// A language file is written whole or not at all: its values are one rewrite of the file, seen
// here as one new file renamed into the folder.
TEST_F(LanguageFileTest, SaveRewritesTheFileOnce) {
    // Written before the watch starts, so this write is not counted; its lines must still be there
    // afterwards.
    WriteAll(Path(), "[Extra]\nkeep=me\n");
    // Non-blocking, so the read loop ends once no event is left instead of waiting for more.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    const QByteArray folder = QFile::encodeName(QFileInfo(Path()).absolutePath());
    // IN_CLOSE_WRITE counts files closed after writing, and IN_MOVED_TO counts files renamed into
    // the folder.
    ASSERT_GE(::inotify_add_watch(watcher, folder.constData(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    SaveLanguage(Path(), Defaults());
    int renames = 0;
    int writes = 0;
    // Events vary in length (a header plus a name). The buffer is therefore aligned for the header
    // and stepped through by each event's own size.
    alignas(inotify_event) char events[64 * 1024];
    // The read returns -1 once the queue is empty, which ends the loop.
    for (ssize_t got; (got = ::read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            renames += (event->mask & IN_MOVED_TO) != 0;
            writes += (event->mask & IN_CLOSE_WRITE) != 0;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watcher);
    // One written file and one rename show the values went into a separate file that then replaced
    // test.lan, not several in-place writes of test.lan.
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(writes, 1);
    // The foreign section keeps its own line ends, and the table's sections follow with CRLF.
    EXPECT_TRUE(ReadAll(Path()).startsWith("[Extra]\nkeep=me\n[frmTolvane]\r\n"));
}

TEST_F(LanguageFileTest, SaveReplacesValuesAndKeepsOtherLines) {
    // The existing section and key are in lower case, so the save must match them regardless of
    // capitals.
    WriteAll(Path(), "[Extra]\nkeep=me\n[messages]\nconvert=viejo\n");
    SaveLanguage(Path(), Defaults());
    const QByteArray bytes = ReadAll(Path());
    // The value is replaced under the file's own spelling of section and key, and the entries the
    // file lacked follow in that same section.
    EXPECT_TRUE(bytes.startsWith("[Extra]\nkeep=me\n[messages]\nconvert=Convertir\r\nFILE_NOT_FOUND="));
    // No second MESSAGES section is added, and no upper-case CONVERT key appears beside the old
    // one.
    EXPECT_EQ(bytes.count("[messages]"), 1);
    EXPECT_EQ(bytes.count("[MESSAGES]"), 0);
    EXPECT_EQ(bytes.count("CONVERT="), 0);
}

TEST_F(LanguageFileTest, SaveAndReadRoundTrip) {
    TLanguage language = Defaults();
    // A tab, both kinds of quote, a backslash and a percent sign must survive the write and read
    // unchanged.
    language[Text::CONVERT] = u"Tab\there, \"quoted\" and 'single', C:\\Audio, 50%"_s;
    language[Text::ENCRYPT] = u"\u03A9 \u65E5\u672C \u00F3"_s; // not in Windows-1252: stored as UTF-8
    // These two letters do fit Windows-1252, so the file holds them as single bytes. The line
    // break is written as escapes.
    language[Text::DECRYPT] = u"\u20AC \u00FF line\r\nbreak"_s;
    // An empty value is written as a key with nothing after it, and must read back empty rather
    // than as its default.
    language[Text::PLEASE_WAIT] = QString();
    // In Windows-1252 "\xC3\xA9\xC2\xBF", which would read back as the UTF-8 of two other letters.
    language[Text::CONVERT_TO] = u"\u00C3\u00A9\u00C2\u00BF"_s;
    // A leading U+FEFF inside a value must not be taken for a byte order mark and dropped.
    language[Text::CONVERTING_FILE] = u"\uFEFF starts with a zero-width no-break space"_s;
    SaveLanguage(Path(), language);
    const QByteArray bytes = ReadAll(Path());
    EXPECT_TRUE(bytes.contains("ENCRYPT=\xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xC3\xB3\r\n"));
    EXPECT_TRUE(bytes.contains("DECRYPT=\x80 \xFF line\\r\\nbreak\r\n"));
    EXPECT_TRUE(bytes.contains("PLEASE_WAIT=\r\n"));

    TLanguage read;
    ReadLanguageFile(Path(), read);
    // The whole table, not only the changed entries, must come back equal.
    EXPECT_EQ(read, language);
}

TEST_F(LanguageFileTest, MissingKeysKeepTheirDefaults) {
    TLanguage missing;
    // A missing file is no error: the table is simply filled with defaults.
    ReadLanguageFile(m_dir.filePath(u"missing.lan"_s), missing);
    EXPECT_EQ(missing, Defaults());

    TLanguage expected = Defaults();
    expected[Text::CONVERT] = u"Convert"_s;
    EXPECT_EQ(Read("[MESSAGES]\r\nCONVERT=Convert\r\n"), expected);
    // Blank lines, lower-case names, spaces around key and value, and an unknown section holding a
    // known key name must together leave only CONVERT changed.
    EXPECT_EQ(Read("\n\n[messages]\n\n  convert =  Convert  \n\n[Unknown]\nCONVERT=no\n"), expected);
}

TEST_F(LanguageFileTest, AFileFromBeforeTheHintsReadsAsStoredWithDefaultHints) {
    // Values whose arrows point the other way are read as stored, not corrected. The hint keys
    // this file lacks keep their defaults.
    const TLanguage language = Read("[CAPTION]\r\nENCRYPT=Encriptar (.smp -> .mp3)\r\n"
                                    "DECRYPT=Desencriptar (.mp3 -> .smp)\r\n");
    EXPECT_EQ(language[Text::ENCRYPT], u"Encriptar (.smp -> .mp3)"_s);
    EXPECT_EQ(language[Text::DECRYPT], u"Desencriptar (.mp3 -> .smp)"_s);
    EXPECT_EQ(language[Text::HINT_PLAY], u"Reproducir"_s);
    EXPECT_EQ(language[Text::HINT_LOAD_KEY], u"Cargar la llave de un archivo"_s);
}

TEST_F(LanguageFileTest, ReadsTheValuesAsStored) {
    // Each value picks its own encoding: valid UTF-8 is read as UTF-8 and anything else as
    // Windows-1252. The two spellings in this file therefore give the same text.
    const TLanguage language = Read("[lblSOrigen]\nCAPTION=Origen\\t\n"
                                    "[lblBOrigen]\nCAPTION=\n"
                                    "[MESSAGES]\nCONVERT=\"quoted\"\nCONVERT_TO=Convertir a %s\n"
                                    "[CAPTION]\nENCRYPT=Acci\xF3n \x80\nDECRYPT=Acci\xC3\xB3n \xE2\x82\xAC\n");
    // The \t escape becomes a real tab character.
    EXPECT_EQ(language[Text::lblSOrigen_CAPTION], u"Origen\t"_s);
    EXPECT_EQ(language[Text::lblBOrigen_CAPTION], QString()); // present but empty
    // Surrounding double quotes are removed from the value.
    EXPECT_EQ(language[Text::CONVERT], u"quoted"_s);
    EXPECT_EQ(language[Text::CONVERT_TO], u"Convertir a %s"_s);
    EXPECT_EQ(language[Text::ENCRYPT], u"Acci\u00F3n \u20AC"_s); // Windows-1252
    EXPECT_EQ(language[Text::DECRYPT], u"Acci\u00F3n \u20AC"_s); // UTF-8
}

TEST_F(LanguageFileTest, LongValuesAreCutBeforeUnescaping) {
    // 2046 letters and an escaped tab whose second character lies beyond the cut.
    const TLanguage cutEscape = Read("[MESSAGES]\nCONVERT=" + QByteArray(2046, 'a') + "\\t\n");
    EXPECT_EQ(cutEscape[Text::CONVERT], QString(2046, u'a') + u'\\');

    // A UTF-8 value cut inside a character keeps its whole characters and stays UTF-8.
    QByteArray utf8;
    // 1500 two-byte characters make 3000 bytes. The cut at 2047 splits the 1024th character, which
    // is dropped, leaving 1023.
    for (int i = 0; i < 1500; ++i)
        utf8 += "\xC3\xB3";
    const TLanguage cutUtf8 = Read("[MESSAGES]\nCONVERT=" + utf8 + "\n");
    EXPECT_EQ(cutUtf8[Text::CONVERT], QString(1023, u'\u00F3'));

    // A Windows-1252 value of the same length is not mistaken for cut UTF-8.
    const TLanguage cut1252 = Read("[MESSAGES]\nCONVERT=" + QByteArray(2046, 'a') + "\xF3\n");
    EXPECT_EQ(cut1252[Text::CONVERT], QString(2046, u'a') + u'\u00F3');
}

TEST_F(LanguageFileTest, FailedSaveNamesTheFile) {
    // The folder does not exist, so the save fails and the error names the path with the system's
    // reason.
    const QString path = m_dir.filePath(u"missing/spa.lan"_s);
    try {
        SaveLanguage(path, Defaults());
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), u"Unable to write to " + path + u". No such file or directory");
    }
}

// A language file that cannot be read, or that holds no text of the table, is named with the reason;
// the table then holds the defaults to fall back on.
TEST_F(LanguageFileTest, AFileThatCannotBeUsedIsNamedWithTheReason) {
    const QString folder = m_dir.filePath(u"folder.lan"_s);
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString large = m_dir.filePath(u"large.lan"_s);
    // Just over 5 MiB, past the 4 MiB limit the message states, even though it starts with a
    // usable text.
    WriteAll(large, "[MESSAGES]\nCONVERT=x\n" + QByteArray(5 << 20, '\n'));
    const QString noTexts = m_dir.filePath(u"noise.lan"_s);
    // Bytes that hold no section or key the table knows.
    WriteAll(noTexts, QByteArray("\x89PNG\r\n\x1A\n\0\0 binary=data\n[Other]\nKEY=1\n"));
    // Each unusable path, paired with the reason the message must end with.
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {folder, u"Es un directorio"_s},
        {u"/dev/zero"_s, u"No es un archivo regular."_s},
        {large, u"El archivo ocupa más de 4 MiB."_s},
        {noTexts, u"no contiene ningún texto del idioma"_s},
    };
    for (const auto& c : cases) {
        TLanguage language;
        try {
            ReadLanguageFile(c.path, language);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const AppError& error) {
            EXPECT_EQ(error.text(), u"No se pudo usar el archivo de idioma " + c.path + u": " + c.reason);
        }
        // After the failure the table holds the defaults, not an empty or partly read table.
        EXPECT_EQ(language, Defaults());
    }
    // Unreadable for its owner (the test may run as root, who reads it all the same).
    WriteAll(Path(), "[MESSAGES]\nCONVERT=x\n");
    // Only the owner's write bit is left, so an ordinary user cannot read the file.
    ASSERT_TRUE(QFile::setPermissions(Path(), QFileDevice::WriteOwner));
    // Checked only when the permissions really stop this process from reading.
    if (::access(QFile::encodeName(Path()).constData(), R_OK) != 0) {
        TLanguage language;
        EXPECT_THROW(ReadLanguageFile(Path(), language), AppError);
    }
    // The text comes from the language in force.
    CurrentLanguage()[Text::LANGUAGE_FILE_UNUSABLE] = u"Unusable %s (%s)"_s;
    try {
        TLanguage language;
        ReadLanguageFile(folder, language);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), u"Unusable " + folder + u" (Es un directorio)");
    }
    // Empties the shared table again so later tests see it as it starts.
    CurrentLanguage() = TLanguage();
}

} // namespace
