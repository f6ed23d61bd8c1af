// The dispatcher: one table from the nine command names to their argument decoding and bodies, and the one
// place where any failure becomes the call's error text.
#include "dispatch.h"

#include <array>      // std::array
#include <exception>  // std::exception
#include <utility>    // std::move

#include "attachment_export.h"
#include "attachment_store.h"
#include "call_args.h"
#include "database_mirror.h"
#include "folder_opener.h"
#include "json_writer.h"
#include "storage_stats.h"

namespace tarnivo::commands {

namespace {

/// A command's answer: compact JSON on success, the error text on failure.
using Reply = Result<std::string>;
using Handler = Reply (*)(ArgDecoder&, const AppHandle&);

// The whole answer of commands that have nothing to return but their success. It is already JSON
// text, so it goes out without passing through json_string.
constexpr std::string_view kTrue = "true";

// Turns the outcome of a body into a reply and drops any success value, so the page sees true
// whatever T is. A failure keeps its own text.
template <class T>
Reply as_true(const Result<T>& outcome) {
  if (!outcome.ok()) return outcome.failure();
  return std::string(kTrue);
}

// Two layers are unwrapped here: a failed Result becomes the call's error, while a success without
// a value means that the profile has no mirror and answers null. An empty mirror is still a value
// and answers "", so the page can tell the two apart. The text goes out as a JSON string: a mirror
// holding {"a":1} is answered as "{\"a\":1}", not as an object.
Reply load_database_call(ArgDecoder& args, const AppHandle& app) {
  const std::string_view profile_id = args.required("profileId");
  if (args.failed()) return args.failure();
  Result<std::optional<std::string>> text = load_database(app, profile_id);
  if (!text.ok()) return text.failure();
  return text.value() ? json_string(*text.value()) : std::string("null");
}

// Both arguments are read before the one failed() check, as in the other handlers, so the body
// never runs on a half-decoded call and the existing mirror stays as it was.
Reply save_database_call(ArgDecoder& args, const AppHandle& app) {
  const std::string_view profile_id = args.required("profileId");
  const std::string_view data_json = args.required("dataJson");
  if (args.failed()) return args.failure();
  return as_true(save_database(app, profile_id, data_json));
}

// Gathers six required arguments into one record. The check after the last of them covers all six,
// and must stay ahead of save_attachment so that an incomplete call stores nothing.
Reply save_attachment_call(ArgDecoder& args, const AppHandle& app) {
  NewAttachment attachment;
  attachment.profile_id = args.required("profileId");
  attachment.litige_ref = args.required("litigeRef");
  attachment.event_id = args.required("eventId");
  attachment.file_name = args.required("fileName");
  attachment.file_data_base64 = args.required("fileDataBase64");
  attachment.mime_type = args.required("mimeType");
  if (args.failed()) return args.failure();
  Result<AttachmentInfo> record = save_attachment(app, attachment);
  if (!record.ok()) return record.failure();
  return attachment_json(record.value());
}

Reply read_attachment_call(ArgDecoder& args, const AppHandle& app) {
  const std::string_view profile_id = args.required("profileId");
  const std::string_view stored_name = args.required("storedName");
  if (args.failed()) return args.failure();
  Result<std::string> content = read_attachment(app, profile_id, stored_name);
  if (!content.ok()) return content.failure();
  return json_string(content.value());  // base64 needs no escapes: this is one pass of copying
}

// Needs attachmentId besides the stored name; both are handed on, and matching them is left to
// delete_attachment.
Reply delete_attachment_call(ArgDecoder& args, const AppHandle& app) {
  const std::string_view profile_id = args.required("profileId");
  const std::string_view stored_name = args.required("storedName");
  const std::string_view attachment_id = args.required("attachmentId");
  if (args.failed()) return args.failure();
  return as_true(delete_attachment(app, profile_id, stored_name, attachment_id));
}

// Here litigeRef may be left out: it then reaches list_attachments as an empty optional, which is
// distinct from an empty string. The failed() check still follows it, so a refusal recorded while
// reading either argument ends the call.
Reply list_attachments_call(ArgDecoder& args, const AppHandle& app) {
  const std::string_view profile_id = args.required("profileId");
  const std::optional<std::string_view> litige_ref = args.optional("litigeRef");
  if (args.failed()) return args.failure();
  Result<std::vector<AttachmentInfo>> records = list_attachments(app, profile_id, litige_ref);
  if (!records.ok()) return records.failure();
  return attachment_list_json(records.value());
}

Reply export_attachment_call(ArgDecoder& args, const AppHandle& app) {
  const std::string_view profile_id = args.required("profileId");
  const std::string_view stored_name = args.required("storedName");
  const std::string_view target_path = args.required("targetPath");
  if (args.failed()) return args.failure();
  return as_true(export_attachment(app, profile_id, stored_name, target_path));
}

Reply get_storage_stats_call(ArgDecoder& args, const AppHandle& app) {
  const std::string_view profile_id = args.required("profileId");
  if (args.failed()) return args.failure();
  Result<StorageStats> stats = get_storage_stats(app, profile_id);
  if (!stats.ok()) return stats.failure();
  return storage_stats_json(stats.value());
}

// The handle is unnamed because this command uses no data folder; the parameter stays so that the
// function fits Handler.
Reply open_in_explorer_call(ArgDecoder& args, const AppHandle&) {
  const std::string_view path = args.required("path");
  if (args.failed()) return args.failure();
  return as_true(open_in_explorer(path));
}

// One row of the table: the name a call must match exactly, and the function that decodes and runs
// it.
struct Command {
  std::string_view name;
  Handler handler;
};

// The size must equal the number of rows. With a row too few, the array would end in an empty name
// and a null handler, and a call with an empty name would match it and jump through the null
// pointer; a row too many does not compile. The names are distinct, so their order does not affect
// which handler runs.
constexpr std::array<Command, 9> kCommands = {{
    {"load_database", load_database_call},
    {"save_database", save_database_call},
    {"save_attachment", save_attachment_call},
    {"read_attachment", read_attachment_call},
    {"delete_attachment", delete_attachment_call},
    {"list_attachments", list_attachments_call},
    {"export_attachment", export_attachment_call},
    {"get_storage_stats", get_storage_stats_call},
    {"open_in_explorer", open_in_explorer_call},
}};

/// Runs the named command with arguments of either form; see dispatch_command.
template <class Args>
std::optional<Answer> run_command(std::string_view name, const Args& args, const AppHandle& app) {
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    try {
      // The decoder lives for this one call and gathers the argument failures that the handler
      // then asks for. It is given the table's name, which outlives every call, rather than the
      // caller's view.
      ArgDecoder decoder(command.name, args);
      Reply reply = command.handler(decoder, app);
      if (!reply.ok()) return Answer{false, reply.error()};
      return Answer{true, std::move(reply.value())};
    } catch (const std::exception& error) {
      // Out of memory for a huge payload, or the random source failing: the call fails, the process goes on.
      return Answer{false, error.what()};
    }
  }
  // An unknown name gives no answer instead of a failed one, and its arguments are never decoded.
  return std::nullopt;
}

}  // namespace

// Both overloads go through the same template, so the forms of arguments differ only in which
// ArgDecoder constructor is chosen.
std::optional<Answer> dispatch_command(std::string_view name, const CallArgs& args, const AppHandle& app) {
  return run_command(name, args, app);
}

std::optional<Answer> dispatch_command(std::string_view name, const ParsedArgs& args, const AppHandle& app) {
  return run_command(name, args, app);
}

// For the name foo this gives: command foo not found. It is plain text, so a caller that writes
// JSON has to quote it.
std::string not_found_text(std::string_view name) { return "command " + std::string(name) + " not found"; }

}  // namespace tarnivo::commands
