/*
 * Turns GStreamer, GLib file and GIO errors into the player's MediaResult codes by looking their
 * domain and code up in one table; anything the table lacks becomes Failed. A GError is reduced to
 * its domain and code before the lookup. Success is read from bit 31 of the result's value, and
 * each result gets a printable name.
 */
#include "engine/gsterrors.h"

#include <gio/gio.h>
#include <gst/gst.h>

namespace engine {

MediaResult MapMediaError(const GError *error)
{
    // A null error means nothing failed, so the result is Ok rather than Failed.
    if (!error)
        return MediaResult::Ok;
    return MapMediaError(error->domain, error->code);
}

namespace {

// A row keeps the function that returns its domain, not the GQuark itself, because a quark is only
// known once it has been registered at run time; each lookup calls the function.
struct TErrorRow {
    GQuark (*domain)();
    int code;
    MediaResult result;
};

// Every other code of these domains, and every other domain, is Failed.
const TErrorRow kErrorRows[] = {
    {gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_FOUND, MediaResult::FileNotFound},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_OPEN_READ, MediaResult::AccessDenied},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_NOT_AUTHORIZED, MediaResult::AccessDenied},
    // An output device that cannot be opened.
    {gst_resource_error_quark, GST_RESOURCE_ERROR_BUSY, MediaResult::NoAudioHardware},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_OPEN_WRITE, MediaResult::NoAudioHardware},
    {gst_resource_error_quark, GST_RESOURCE_ERROR_OPEN_READ_WRITE, MediaResult::NoAudioHardware},
    {gst_stream_error_quark, GST_STREAM_ERROR_TYPE_NOT_FOUND, MediaResult::UnknownFileType},
    {gst_stream_error_quark, GST_STREAM_ERROR_CODEC_NOT_FOUND, MediaResult::CannotRender},
    {gst_stream_error_quark, GST_STREAM_ERROR_WRONG_TYPE, MediaResult::UnsupportedStream},
    {gst_stream_error_quark, GST_STREAM_ERROR_FORMAT, MediaResult::UnsupportedStream},
    {gst_stream_error_quark, GST_STREAM_ERROR_DEMUX, MediaResult::UnsupportedStream},
    {gst_stream_error_quark, GST_STREAM_ERROR_DECODE, MediaResult::UnsupportedStream},
    {gst_stream_error_quark, GST_STREAM_ERROR_NOT_IMPLEMENTED, MediaResult::NotImplemented},
    {gst_stream_error_quark, GST_STREAM_ERROR_DECRYPT, MediaResult::AccessDenied},
    {gst_stream_error_quark, GST_STREAM_ERROR_DECRYPT_NOKEY, MediaResult::AccessDenied},
    {gst_core_error_quark, GST_CORE_ERROR_MISSING_PLUGIN, MediaResult::CannotRender},
    {gst_core_error_quark, GST_CORE_ERROR_NEGOTIATION, MediaResult::CannotConnect},
    {gst_core_error_quark, GST_CORE_ERROR_CAPS, MediaResult::CannotConnect},
    {gst_core_error_quark, GST_CORE_ERROR_NOT_IMPLEMENTED, MediaResult::NotImplemented},
    {g_file_error_quark, G_FILE_ERROR_NOENT, MediaResult::FileNotFound},
    {g_file_error_quark, G_FILE_ERROR_NOTDIR, MediaResult::FileNotFound},
    {g_file_error_quark, G_FILE_ERROR_ACCES, MediaResult::AccessDenied},
    {g_file_error_quark, G_FILE_ERROR_PERM, MediaResult::AccessDenied},
    {g_file_error_quark, G_FILE_ERROR_ROFS, MediaResult::AccessDenied},
    {g_file_error_quark, G_FILE_ERROR_NOMEM, MediaResult::OutOfMemory},
    {g_io_error_quark, G_IO_ERROR_NOT_FOUND, MediaResult::FileNotFound},
    {g_io_error_quark, G_IO_ERROR_PERMISSION_DENIED, MediaResult::AccessDenied},
    {g_io_error_quark, G_IO_ERROR_TIMED_OUT, MediaResult::Timeout},
    {g_io_error_quark, G_IO_ERROR_NOT_SUPPORTED, MediaResult::NotImplemented},
};

} // namespace

// Scans the table in order and returns the first row whose domain and code both match. For
// example, a stream-error domain with GST_STREAM_ERROR_DEMUX gives UnsupportedStream, while a
// stream-error code with no row gives Failed.
MediaResult MapMediaError(GQuark domain, int code)
{
    // A zero domain is no quark, so it matches no row without the quark functions being called;
    // the player's recorded open-error domain starts at 0.
    for (const TErrorRow &row : kErrorRows)
        if (domain != 0 && row.domain() == domain && row.code == code)
            return row.result;
    return MediaResult::Failed;
}

bool Succeeded(MediaResult r)
{
    // A value with bit 31 set is a failure; any value with that bit clear counts as success, Ok
    // included.
    return (uint32_t(r) & 0x80000000u) == 0;
}

QString MediaResultName(MediaResult r)
{
    switch (r) {
    case MediaResult::Ok: return QStringLiteral("S_OK");
    case MediaResult::Failed: return QStringLiteral("E_FAIL");
    case MediaResult::NotImplemented: return QStringLiteral("E_NOTIMPL");
    case MediaResult::OutOfMemory: return QStringLiteral("E_OUTOFMEMORY");
    case MediaResult::AccessDenied: return QStringLiteral("E_ACCESSDENIED");
    case MediaResult::FileNotFound: return QStringLiteral("ERROR_FILE_NOT_FOUND");
    case MediaResult::NotFound: return QStringLiteral("VFW_E_NOT_FOUND");
    case MediaResult::CannotConnect: return QStringLiteral("VFW_E_CANNOT_CONNECT");
    case MediaResult::CannotRender: return QStringLiteral("VFW_E_CANNOT_RENDER");
    case MediaResult::Timeout: return QStringLiteral("VFW_E_TIMEOUT");
    case MediaResult::UnknownFileType: return QStringLiteral("VFW_E_UNKNOWN_FILE_TYPE");
    case MediaResult::NoAudioHardware: return QStringLiteral("VFW_E_NO_AUDIO_HARDWARE");
    case MediaResult::UnsupportedStream: return QStringLiteral("VFW_E_UNSUPPORTED_STREAM");
    }
    // A value outside the named cases prints as eight zero-padded hex digits, so 1 reads
    // "0x00000001".
    return QStringLiteral("0x%1").arg(uint32_t(r), 8, 16, QLatin1Char('0'));
}

} // namespace engine
