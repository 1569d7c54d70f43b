/*
 * Holds the two fixed run catalogues: an annual table of seven steps and a monthly table of 125.
 * Each step pairs a number and a name with the FileFormat that writes that step, or with an
 * emptyFile(name) format. The two accessors below return these tables as spans, keeping the order
 * and numbering written here. A step's name is not always the file name of its format. For
 * example, monthly step 12 is "Contratos", but kContrato names its file "Contrato". Steps 28 to 31
 * add a "_mensal" or "_Mensal" suffix over formats named "UnidOrc", "Projativ", "Programa" and
 * "Orgao".
 */
#include "generators/catalogue.h"

#include "generators/baixaextra.h"
#include "generators/comissoes.h"
#include "generators/contas.h"
#include "generators/contratos.h"
#include "generators/convenios.h"
#include "generators/dispensas.h"
#include "generators/empenhos.h"
#include "generators/estrutura.h"
#include "generators/licitacoes.h"
#include "generators/liquidacoes.h"
#include "generators/obras.h"
#include "generators/orcmto.h"
#include "generators/pagamentos.h"
#include "generators/participantes.h"
#include "generators/tesouraria.h"
#include "generators/unidgestora.h"

namespace tcese {

namespace {

// Steps not yet written by this version have no operation: the run lists them.
// clang-format off
const CatalogueStep kAnnual[] = {
    {1, "Orcmto", kOrcmto},
    {2, "PrevRec", kPrevRec},
    {3, "UnidOrc", kUnidOrc},
    {4, "Projativ", kProjativ},
    {5, "Programa", kPrograma},
    {6, "Orgao", kOrgao},
    {7, "Dotacao", kDotacao},
};
// clang-format on

const CatalogueStep kMonthly[] = {
    {1, "AtUnGest", kAtUnGest},
    {2, "Ordena", kOrdena},
    {3, "RespCont", kRespCont},
    {4, "SbGovPre", emptyFile("SbGovPre")},
    {5, "SbDepVer", emptyFile("SbDepVer")},
    {6, "MesaDir", emptyFile("MesaDir")},
    {7, "MesaMemb", emptyFile("MesaMemb")},
    {8, "Comissao", kComissao},
    {9, "ComMemb", kComMemb},
    {10, "CadLegis", emptyFile("CadLegis")},
    {11, "CadPart", kCadPart},
    {12, "Contratos", kContrato},
    {13, "AditCont", kAditCont},
    {14, "CertCont", emptyFile("CertCont", true)},
    {15, "CnvCont", emptyFile("CnvCont", true)},
    {16, "CnvOCont", emptyFile("CnvOCont", true)},
    {17, "CancCont", kCancCont},
    {18, "PartCont", kPartCont},
    {19, "Convenio", kConvenio},
    {20, "AditConv", kAditConv},
    {21, "PartConv", kPartConv},
    {22, "CertConv", emptyFile("CertConv")},
    {23, "CancConv", emptyFile("CancConv")},
    {24, "Bolsa", emptyFile("Bolsa")},
    {25, "CancBols", emptyFile("CancBols")},
    {26, "Conta", kConta},
    {27, "FundAlt", kFundAlt},
    {28, "UnidOrc_mensal", kUnidOrcMensal},
    {29, "Projativ_Mensal", kProjativMensal},
    {30, "Programa_Mensal", kProgramaMensal},
    {31, "Orgao_Mensal", kOrgaoMensal},
    {32, "FonteRec", kFonteRec},
    {33, "AltOrc", kAltOrc},
    {34, "Licit", kLicit},
    {35, "PublLic", kPublLic},
    {36, "ItemLic", kItemLic},
    {37, "ConviLic", kConviLic},
    {38, "PartLic", kPartLic},
    {39, "CertLic", emptyFile("CertLic")},
    {40, "ItemPart", kItemPart},
    {41, "CnvLicit", emptyFile("CnvLicit")},
    {42, "CnvOLici", emptyFile("CnvOLici")},
    {43, "DotLicit", kDotLicit},
    {44, "CancLic", emptyFile("CancLic")},
    {45, "DispInex", kDispInex},
    {46, "PartDisp", kPartDisp},
    {47, "ItemDisp", kItemDisp},
    {48, "CertDisp", kCertDisp},
    {49, "CnvDisp", kCnvDisp},
    {50, "CnvODisp", kCnvODisp},
    {51, "CancDisp", kCancDisp},
    {52, "RespDisp", kRespDisp},
    {53, "Empenho", kEmpenho},
    {54, "ItemEmp", kItemEmp},
    {55, "AnulaEmp", kAnulaEmp},
    {56, "CancRest", kCancRest},
    {57, "NotaPag", kNotaPag},
    {58, "CertPag", emptyFile("CertPag")},
    {59, "CtaPag", kCtaPag},
    {60, "RetenEmp", kRetenEmp},
    {61, "EstNotPg", kEstNotPg},
    {62, "EstNotCt", kEstNotCt},
    {63, "NotaLiq", kNotaLiq},
    {64, "Nota", kNota},
    {65, "Recibo", emptyFile("Recibo")},
    {66, "Folha", kFolha},
    {67, "Diaria", kDiaria},
    {68, "Bilhete", kBilhete},
    {69, "DocDiv", emptyFile("DocDiv")},
    {70, "Repasse", emptyFile("Repasse")},
    {71, "EstLiqPg", kEstLiqPg},
    {72, "MovCont", kMovCont},
    {73, "Agencia", kAgencia},
    {74, "ContaBan", kContaBan},
    {75, "Concilia", kConcilia},
    {76, "ValConc", kValConc},
    {77, "FundDiv", emptyFile("FundDiv")},
    {78, "Fundada", emptyFile("Fundada")},
    {79, "MovFund", emptyFile("MovFund")},
    {80, "ArrecRec", kArrecRec},
    {81, "DespEmpr", emptyFile("DespEmpr")},
    {82, "NotaEmpr", emptyFile("NotaEmpr")},
    {83, "RecEmpr", emptyFile("RecEmpr")},
    {84, "FolhEmpr", emptyFile("FolhEmpr")},
    {85, "DiarEmpr", emptyFile("DiarEmpr")},
    {86, "BilhEmpr", emptyFile("BilhEmpr")},
    {87, "DocEmpr", emptyFile("DocEmpr")},
    {88, "RepEmpr", emptyFile("RepEmpr")},
    {89, "CtPgEmpr", emptyFile("CtPgEmpr")},
    {90, "ReteEmpr", emptyFile("ReteEmpr")},
    {91, "CertEmpr", emptyFile("CertEmpr")},
    {92, "EstEmpr", emptyFile("EstEmpr")},
    {93, "ObraServ", kObraServ},
    {94, "LocObra", kLocObra},
    {95, "EmprObra", emptyFile("EmprObra")},
    {96, "RespObra", kRespObra},
    {97, "ObraArt", emptyFile("ObraArt")},
    {98, "OrdServ", emptyFile("OrdServ")},
    {99, "AcomObra", emptyFile("AcomObra")},
    {100, "OrdParal", emptyFile("OrdParal")},
    {101, "TermObra", emptyFile("TermObra")},
    {102, "ComTermo", emptyFile("ComTermo")},
    {103, "ObraConv", kObraConv},
    {104, "ObraOCnv", kObraOCnv},
    {105, "ObraCont", kObraCont},
    {106, "ObraOCnt", kObraOCnt},
    {107, "AltObra", emptyFile("AltObra")},
    {108, "Aliena", emptyFile("Aliena")},
    {109, "PublAli", emptyFile("PublAli")},
    {110, "LoteAli", emptyFile("LoteAli")},
    {111, "ArremAli", emptyFile("ArremAli")},
    {112, "LtArAli", emptyFile("LtArAli")},
    {113, "GuiaRcLt", emptyFile("GuiaRcLt")},
    {114, "RepConc", emptyFile("RepConc")},
    {115, "Parcela", emptyFile("Parcela")},
    {116, "RepPrest", emptyFile("RepPrest")},
    {117, "Comprov", emptyFile("Comprov")},
    {118, "LeiResp", emptyFile("LeiResp")},
    {119, "Reajuste", emptyFile("Reajuste")},
    {120, "ReGovPre", emptyFile("ReGovPre")},
    {121, "ReVerDep", emptyFile("ReVerDep")},
    {122, "BaixExtOrcReten", kBaixExtOrcReten},
    {123, "BaixExtOrcContPag", kBaixExtOrcContPag},
    {124, "TerAnu", emptyFile("TerAnu")},
    {125, "TerAnuMo", emptyFile("TerAnuMo")},
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole program and no copy is
// made. It holds 7 steps, numbered 1 to 7 without gaps, so each number is its position plus one.
std::span<const CatalogueStep> annualCatalogue() { return kAnnual; }
// The monthly span holds 125 steps, numbered 1 to 125 in sequence. Steps 14 to 16 are the only
// ones whose emptyFile call passes true as a second argument. Steps 122 and 123 take their formats
// from baixaextra.h.
std::span<const CatalogueStep> monthlyCatalogue() { return kMonthly; }

}  // namespace tcese
