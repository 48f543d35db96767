/*
 * Turns the utility's arguments into a VarnokCommandLine and supplies the usage text; the data
 * folder starts at the controller's default and --data-dir may replace it once.
 */
#include "setup-utility/varnok_command_line.h"

#include "core/data_folder.h"

namespace kelmar {

Result<VarnokCommandLine> parseVarnokCommandLine(const std::vector<std::string>& args) {
    VarnokCommandLine cl;
    cl.dataDir = defaultDataFolder();
    bool dataDirGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help only sets a flag and parsing goes on, so a later bad argument still fails.
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
            continue;
        }
        std::string value;
        if (arg == "--data-dir") {
            if (i + 1 >= args.size()) return makeError("--data-dir needs a folder");
            value = args[++i];
        } else if (arg.rfind("--data-dir=", 0) == 0) {
            // "--data-dir=" is 11 characters, so substr(11) keeps what follows; "--data-dir="
            // alone gives an empty value, refused below.
            value = arg.substr(11);
        } else {
            return makeError("unknown argument: " + arg);
        }
        if (value.empty()) return makeError("--data-dir needs a folder");
        // A second folder is refused whichever form either one used, e.g. "--data-dir a
        // --data-dir=b".
        if (dataDirGiven) return makeError("--data-dir given twice");
        dataDirGiven = true;
        cl.dataDir = value;
    }
    return cl;
}

std::string varnokUsageText() {
    return "usage: varnok [--data-dir DIR] [--help] [--version]\n"
           "\n"
           "The scale set-up utility: the capacity, division, decimals and material of\n"
           "each scale and the scale each bin feeds, stored in MzFull.Mdb of the data\n"
           "folder. kelmar takes the new set-up at its next start.\n"
           "\n"
           "  --data-dir DIR  the data folder (default: $HOME/ZiRever, as kelmar)\n"
           "  --help          this text\n"
           "  --version       the program's version\n";
}

}  // namespace kelmar
