#include "cli/completion.h"

#include <set>
#include <vector>

#include "cli/options.h"

namespace {

// What a switch's value is completed from; "" for nothing.
std::string ValueKind(const std::string& name) {
  if (name == "--chip" || name == "--show") return "chip";
  if (name == "--port") return "port";
  if (name == "--model") return "model";
  if (name == "--calibration") return "calibration";
  if (name == "--file" || name == "-o" || name == "--output" || name == "--log" || name == "--record" ||
      name == "--serial-file")
    return "file";
  return "";
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// The model numbers and names --model takes.
const char* const kModels = "0 1 2 3 4 5 RT-1 RT-21 RT-22 RT-3 RT-4 RT-5";

// The single-quoted form of a text for either shell.
std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string BashCompletionScript() {
  std::vector<std::string> commands, boardCommands;
  std::set<std::string> valueSwitches[5];  // chip, port, model, calibration, file
  std::set<std::string> otherValues;
  for (const CliCommand& c : CliCommands()) {
    commands.push_back(c.name);
    if (c.board) boardCommands.push_back(c.name);
    for (const CliSwitch& s : CliSwitchesOf(c)) {
      if (!s.takesValue) continue;
      const std::string kind = ValueKind(s.name);
      const int i = kind == "chip" ? 0 : kind == "port" ? 1 : kind == "model" ? 2 : kind == "calibration" ? 3 : kind == "file" ? 4 : -1;
      if (i >= 0)
        valueSwitches[i].insert(s.name);
      else
        otherValues.insert(s.name);
    }
  }
  auto pattern = [](const std::set<std::string>& names) {
    std::string p;
    for (const std::string& n : names) p += (p.empty() ? "" : "|") + n;
    return p.empty() ? std::string("--no-such-switch") : p;
  };
  std::string s =
      "# bash completion for korvanta-cli, made from its command table when it was built.\n"
      "\n"
      "# The chips of the chip file: korvanta-cli chips, with the line's --file and --model.\n"
      "_korvanta_cli_chips() {\n"
      "  local program=\"${COMP_WORDS[0]}\" i\n"
      "  local -a args=(chips)\n"
      "  for ((i = 1; i < ${#COMP_WORDS[@]} - 1; i++)); do\n"
      "    case \"${COMP_WORDS[i]}\" in\n"
      "      --file|--model) args+=(\"${COMP_WORDS[i]}\" \"${COMP_WORDS[i + 1]}\") ;;\n"
      "    esac\n"
      "  done\n"
      "  [[ $program == \\~/* ]] && program=\"$HOME/${program#\\~/}\"\n"
      "  command \"$program\" \"${args[@]}\" 2>/dev/null\n"
      "}\n"
      "\n"
      "_korvanta_cli() {\n"
      "  local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\" command=\"\" i\n"
      "  ((COMP_CWORD > 0)) && prev=\"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
      "  # --switch=value: bash splits at the \"=\".\n"
      "  if [[ $cur == = ]]; then cur=\"\"; elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then prev=\"${COMP_WORDS[COMP_CWORD - 2]}\"; fi\n"
      "  local commands=" + Quoted(Join(commands)) + " board=" + Quoted(Join(boardCommands)) + "\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case \" $commands help \" in *\" ${COMP_WORDS[i]} \"*) command=\"${COMP_WORDS[i]}\"; break ;; esac\n"
      "  done\n"
      "  COMPREPLY=()\n"
      "  # After \"--\" every word is a file.\n"
      "  local ended=\"\"\n"
      "  if [[ -n $command ]]; then\n"
      "    for ((i++; i < COMP_CWORD; i++)); do [[ ${COMP_WORDS[i]} == -- ]] && ended=1; done\n"
      "  fi\n"
      "  if [[ -z $ended ]]; then\n"
      "  case \"$prev\" in\n"
      "    " + pattern(valueSwitches[0]) + ")\n"
      "      local chips; chips=\"$(_korvanta_cli_chips)\"\n"
      "      [[ $prev == --chip && \" $board \" == *\" $command \"* ]] && chips=\"auto $chips\"\n"
      "      COMPREPLY=($(compgen -W \"$chips\" -- \"$cur\")); return 0 ;;\n"
      "    " + pattern(valueSwitches[1]) + ")\n"
      "      COMPREPLY=($(compgen -W \"1 2 3 4 5 6 7 8 9 sim\" -- \"$cur\") $(compgen -G \"${cur:-/dev/tty}*\" | grep -E '^/dev/tty(S|USB|ACM)[0-9]' 2>/dev/null))\n"
      "      return 0 ;;\n"
      "    " + pattern(valueSwitches[2]) + ") COMPREPLY=($(compgen -W " + Quoted(kModels) + " -- \"$cur\")); return 0 ;;\n"
      "    " + pattern(valueSwitches[3]) + ") COMPREPLY=($(compgen -W 'keep file ask' -- \"$cur\")); return 0 ;;\n"
      "    " + pattern(valueSwitches[4]) + ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return 0 ;;\n"
      "    " + pattern(otherValues) + ") return 0 ;;\n"
      "  esac\n"
      "  fi\n"
      "  if [[ -z $command ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$commands help --help --version\" -- \"$cur\")); return 0\n"
      "  fi\n"
      "  if [[ $command == help ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$commands sim\" -- \"$cur\")); return 0\n"
      "  fi\n"
      "  if [[ $cur == -* && -z $ended ]]; then\n"
      "    local switches=\"\"\n"
      "    case \"$command\" in\n";
  for (const CliCommand& c : CliCommands()) {
    std::vector<std::string> names;
    for (const CliSwitch& sw : CliSwitchesOf(c)) names.push_back(sw.name);
    s += "      " + std::string(c.name) + ") switches=" + Quoted(Join(names)) + " ;;\n";
  }
  s +=
      "    esac\n"
      "    COMPREPLY=($(compgen -W \"$switches --\" -- \"$cur\")); return 0\n"
      "  fi\n"
      "  # HEX files (and folders to find them in).\n"
      "  compopt -o filenames 2>/dev/null\n"
      "  COMPREPLY=($(compgen -f -X '!*.[hH][eE][xX]' -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
      "  return 0\n"
      "}\n"
      "complete -F _korvanta_cli korvanta-cli\n";
  return s;
}

std::string ZshCompletionScript() {
  std::string s =
      "#compdef korvanta-cli\n"
      "# zsh completion for korvanta-cli, made from its command table when it was built.\n"
      "\n"
      "_korvanta_cli_chips() {\n"
      "  local -a args chips\n"
      "  local i\n"
      "  args=(chips)\n"
      "  for ((i = 2; i < ${#words}; i++)); do\n"
      "    case ${words[i]} in\n"
      "      --file|--model) args+=(${words[i]} ${words[i+1]}) ;;\n"
      "    esac\n"
      "  done\n"
      "  chips=(${(f)\"$(command ${~_korvanta_cli_program:-korvanta-cli} $args 2>/dev/null)\"})\n"
      "  [[ $1 == auto ]] && chips=(auto $chips)\n"
      "  _describe -t chips chip chips\n"
      "}\n"
      "\n"
      "_korvanta-cli() {\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (const CliCommand& c : CliCommands()) s += "    " + Quoted(std::string(c.name) + ":" + c.summary) + "\n";
  s +=
      "    'help:the help of a command, or of the simulated board (help sim)'\n"
      "  )\n"
      "  if (( CURRENT == 2 )); then\n"
      "    _describe -t commands command commands\n"
      "    return\n"
      "  fi\n"
      "  local command=${words[2]} _korvanta_cli_program=${words[1]}\n"
      "  shift 1 words\n"
      "  (( CURRENT-- ))\n"
      "  case $command in\n";
  for (const CliCommand& c : CliCommands()) {
    s += "    " + std::string(c.name) + ")\n      _arguments -S \\\n";
    for (const CliSwitch& sw : CliSwitchesOf(c)) {
      std::string spec = "'*" + sw.name;
      if (sw.takesValue) {
        const std::string kind = ValueKind(sw.name);
        spec += "=:value:";
        if (kind == "chip") spec += sw.name == "--chip" && c.board ? "{_korvanta_cli_chips auto}" : "_korvanta_cli_chips";
        else if (kind == "port") spec += "(1 2 3 4 5 6 7 8 9 sim)";
        else if (kind == "model") spec += std::string("(") + kModels + ")";
        else if (kind == "calibration") spec += "(keep file ask)";
        else if (kind == "file") spec += "_files";
        else spec += " ";
      }
      s += "        " + spec + "' \\\n";
    }
    s += "        '*:HEX file:_files -g \"*.(hex|HEX)\"'\n      ;;\n";
  }
  s +=
      "    help)\n"
      "      _describe -t commands command commands\n"
      "      ;;\n"
      "  esac\n"
      "}\n"
      "\n"
      "_korvanta-cli \"$@\"\n";
  return s;
}
