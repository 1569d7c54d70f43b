#include "generators/catalogue.h"

#include "generators/baixaextra.h"
#include "generators/dispensas.h"
#include "generators/contas.h"
#include "generators/comissoes.h"
#include "generators/contratos.h"
#include "generators/convenios.h"
#include "generators/empenhos.h"
#include "generators/licitacoes.h"
#include "generators/liquidacoes.h"
#include "generators/obras.h"
#include "generators/participantes.h"
#include "generators/pagamentos.h"
#include "generators/unidgestora.h"
#include "generators/estrutura.h"
#include "generators/orcmto.h"
#include "generators/tesouraria.h"

namespace tcese {

namespace {

// Steps not yet written by this version have no operation: the run lists them.
const CatalogueStep kAnnual[] = {
    {1, "Orcmto", "Orcmto", Orcmto, &kOrcmtoLayout},
    {2, "PrevRec", "PrevRec", PrevRec, &kPrevRecLayout},
    {3, "UnidOrc", "UnidOrc", UnidOrc, &kUnidOrcLayout},
    {4, "Projativ", "Projativ", Projativ, &kProjativLayout},
    {5, "Programa", "Programa", Programa, &kProgramaLayout},
    {6, "Orgao", "Orgao", Orgao, &kOrgaoLayout},
    {7, "Dotacao", "Dotacao", Dotacao, &kDotacaoLayout},
};

const CatalogueStep kMonthly[] = {
    {1, "AtUnGest", "ATUNGEST", AtUnGest, &kAtUnGestLayout},
    {2, "Ordena", "Ordena", Ordena, &kOrdenaLayout},
    {3, "RespCont", "RespCont", RespCont, &kRespContLayout},
    {4, "SbGovPre", emptyFile("SbGovPre")},
    {5, "SbDepVer", emptyFile("SbDepVer")},
    {6, "MesaDir", emptyFile("MesaDir")},
    {7, "MesaMemb", emptyFile("MesaMemb")},
    {8, "Comissao", "Comissao", Comissao, &kComissaoLayout},
    {9, "ComMemb", "ComMemb", ComMemb, &kComMembLayout},
    {10, "CadLegis", emptyFile("CadLegis")},
    {11, "CadPart", "CadPart", CadPart, &kCadPartLayout},
    {12, "Contratos", "Contrato", Contratos, &kContratosLayout},
    {13, "AditCont", "AditCont", AditCont, &kAditContLayout},
    {14, "CertCont", emptyFile("CertCont", true)},
    {15, "CnvCont", emptyFile("CnvCont", true)},
    {16, "CnvOCont", emptyFile("CnvOCont", true)},
    {17, "CancCont", "CancCont", CancCont, &kCancContLayout},
    {18, "PartCont", "PartCont", PartCont, &kPartContLayout},
    {19, "Convenio", "Convenio", Convenio, &kConvenioLayout},
    {20, "AditConv", "AditConv", AditConv, &kAditConvLayout},
    {21, "PartConv", "PartConv", PartConv, &kPartConvLayout},
    {22, "CertConv", emptyFile("CertConv")},
    {23, "CancConv", emptyFile("CancConv")},
    {24, "Bolsa", emptyFile("Bolsa")},
    {25, "CancBols", emptyFile("CancBols")},
    {26, "Conta", "Conta", Conta, &kContaLayout},
    {27, "FundAlt", "FundAlt", FundAlt, &kFundAltLayout},
    {28, "UnidOrc_mensal", "UnidOrc", UnidOrc_mensal, &kUnidOrcLayout},
    {29, "Projativ_Mensal", "Projativ", Projativ_Mensal, &kProjativLayout},
    {30, "Programa_Mensal", "Programa", Programa_Mensal, &kProgramaLayout},
    {31, "Orgao_Mensal", "Orgao", Orgao_Mensal, &kOrgaoLayout},
    {32, "FonteRec", "FonteRec", FonteRec, &kFonteRecLayout},
    {33, "AltOrc", "AltOrc", AltOrc, &kAltOrcLayout},
    {34, "Licit", "Licit", Licit, &kLicitLayout},
    {35, "PublLic", "PublLic", PublLic, &kPublLicLayout},
    {36, "ItemLic", "ItemLic", ItemLic, &kItemLicLayout},
    {37, "ConviLic", "ConviLic", ConviLic, &kConviLicLayout},
    {38, "PartLic", "PartLic", PartLic, &kPartLicLayout},
    {39, "CertLic", emptyFile("CertLic")},
    {40, "ItemPart", "ItemPart", ItemPart, &kItemPartLayout},
    {41, "CnvLicit", emptyFile("CnvLicit")},
    {42, "CnvOLici", emptyFile("CnvOLici")},
    {43, "DotLicit", "DotLicit", DotLicit, &kDotLicitLayout},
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
    {63, "NotaLiq", "NotaLiq", NotaLiq, &kNotaLiqLayout},
    {64, "Nota", "Nota", Nota, &kNotaLayout},
    {65, "Recibo", emptyFile("Recibo")},
    {66, "Folha", "Folha", Folha, &kFolhaLayout},
    {67, "Diaria", "Diaria", Diaria, &kDiariaLayout},
    {68, "Bilhete", "Bilhete", Bilhete, &kBilheteLayout},
    {69, "DocDiv", emptyFile("DocDiv")},
    {70, "Repasse", emptyFile("Repasse")},
    {71, "EstLiqPg", "EstLiqPg", EstLiqPg, &kEstLiqPgLayout},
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
    {122, "BaixExtOrcReten", "BaixExtOrcReten", BaixExtOrcReten, &kBaixExtOrcRetenLayout},
    {123, "BaixExtOrcContPag", "BaixExtOrcContPag", BaixExtOrcContPag, &kBaixExtOrcContPagLayout},
    {124, "TerAnu", emptyFile("TerAnu")},
    {125, "TerAnuMo", emptyFile("TerAnuMo")},
};

}  // namespace

std::span<const CatalogueStep> annualCatalogue() { return kAnnual; }
std::span<const CatalogueStep> monthlyCatalogue() { return kMonthly; }

}  // namespace tcese
