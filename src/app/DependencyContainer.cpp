/*
 * Assembles the editor's services from an AppEnvironment. over() reads the backend settings once,
 * builds one HTTP client that the assistant and the support service share, and returns a container
 * holding the repository, the optional assistant, the media loader, the support service and the
 * picture verdicts. makeEditorGraph() then wires these, plus a fresh export service, executor and
 * preview builder, into an EditorGraph. The picture verdicts and one MediaReaders set are handed
 * to the export service, the document storage and the graph alike, so what one of them learns
 * about a photo or an open file the others see. makeAutoSaveService() is static, so a caller can
 * reach the auto-save file before any container exists.
 */
#include "app/DependencyContainer.h"

#include "data/composition/CompositionBuilder.h"
#include "data/export/FFmpegExportService.h"
#include "data/llm/ClaudeLLMService.h"
#include "data/llm/InterpretInstructionUseCase.h"
#include "data/media/FFmpegMediaLoader.h"
#include "data/media/FileStager.h"
#include "data/persistence/ProjectPersistenceService.h"
#include "data/repositories/InMemoryProjectRepository.h"
#include "data/support/ProductionSupportService.h"
#include "data/support/RemoteSupportService.h"
#include "domain/usecases/DefaultHandlers.h"
#include "foundation/SteadySleeper.h"
#include "infrastructure/network/BackendAPIClientFactory.h"
#include "infrastructure/network/ConfiguredAccessTokenProvider.h"
#include "infrastructure/security/KeychainAESEncryption.h"
#include "platform/net/CurlHttpClient.h"
#include "presentation/viewmodels/NotConfiguredInterpretUseCase.h"
#include "presentation/viewmodels/PreviewItemBuilder.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace vexel {

// A null pictureVerdicts is replaced by a newly made one, so every graph this container builds
// shares a single verdict store.
DependencyContainer::DependencyContainer(std::shared_ptr<ProjectRepository> projectRepository,
                                         std::shared_ptr<LLMService> llmService,
                                         std::shared_ptr<MediaLoader> mediaLoader,
                                         std::shared_ptr<SupportService> supportService,
                                         AppEnvironment environment,
                                         std::shared_ptr<PictureVerdicts> pictureVerdicts)
    : projectRepository_(std::move(projectRepository))
    , llmService_(std::move(llmService))
    , mediaLoader_(std::move(mediaLoader))
    , supportService_(std::move(supportService))
    , pictureVerdicts_(pictureVerdicts ? std::move(pictureVerdicts)
                                       : std::make_shared<PictureVerdicts>())
    , environment_(std::move(environment)) {}

DependencyContainer DependencyContainer::over(AppEnvironment environment) {
    // A copy, because `environment` is moved into the container below while the token provider's
    // lambda keeps using the lookup for every later request.
    const EnvironmentLookup lookup = environment.environment;
    const BackendConfiguration backend = readBackendConfiguration(lookup);
    // One HTTP client serves both the assistant's API client and the remote support service.
    auto session = std::make_shared<net::CurlHttpClient>();
    // Each request reads the environment again, so a renewal after a refused
    // token picks up whatever is configured by then.
    auto tokens = std::make_shared<ConfiguredAccessTokenProvider>(
        [lookup] { return readBackendConfiguration(lookup); });

    std::shared_ptr<LLMService> llmService;
    // Both values are needed: with a URL but no token, for example, llmService stays null, and
    // makeEditorGraph falls back to NotConfiguredInterpretUseCase.
    if (backend.baseURL && backend.accessToken) {
        llmService = std::make_shared<ClaudeLLMService>(std::make_shared<ClaudeAPIClient>(
            makeBackendAPIClient(session, tokens, backend, std::make_shared<SteadySleeper>())));
    } else {
        // A state of the installation, not a failure, and nothing of the
        // user's: whoever reads the log must be able to see it.
        environment.logger->logPublic(LogLevel::info,
                                      "[App] The assistant backend is not configured: set "
                                      "VEXEL_BACKEND_URL and VEXEL_ACCESS_TOKEN");
    }

    const std::string appVersion =
        environment.infoDictionary.value(QStringLiteral("CFBundleShortVersionString"))
            .toString()
            .toStdString();
    // Without a configured URL the support service gets an empty base address; an empty version
    // string from the info dictionary is sent as unknownAppVersion.
    auto remote = std::make_shared<RemoteSupportService>(
        [tokens](std::stop_token stop) { return tokens->accessToken(std::move(stop)); },
        backend.baseURL.value_or(""), session,
        appVersion.empty() ? std::string(RemoteSupportService::unknownAppVersion) : appVersion);
    auto support = std::make_shared<ProductionSupportService>(remote, environment.logger);

    // No verdicts are passed, so the constructor makes the shared store.
    return DependencyContainer(
        std::make_shared<InMemoryProjectRepository>(Project{{}, Project::defaultMaxDuration}),
        std::move(llmService), std::make_shared<FFmpegMediaLoader>(), std::move(support),
        std::move(environment));
}

// Every call makes a new service over the same directory and the same keychain item, so
// AppController's copy at start and the graph's copy read and remove the same file.
std::shared_ptr<const FileAutoSaveService>
DependencyContainer::makeAutoSaveService(const AppEnvironment& environment) {
    return std::make_shared<FileAutoSaveService>(
        environment.autoSaveDirectory,
        std::make_shared<KeychainAESEncryption>(autoSaveKeyService, autoSaveKeyAccount,
                                                environment.secretStore));
}

// Each call builds its own export service, executor, interpret use case and preview builder, while
// the repository, media loader, support service and verdicts come from the container and are
// shared.
std::unique_ptr<EditorGraph> DependencyContainer::makeEditorGraph(AutoSave autoSave) const {
    const std::shared_ptr<Logger>& logger = environment_.logger;
    // The files an export or the preview may still open: a save over their
    // project removes them once those are done with them.
    auto mediaReaders = std::make_shared<MediaReaders>();

    // What the preview finds of the project's photos spares the export
    // decoding them again before it renders.
    auto exportService = std::make_shared<FFmpegExportService>(
        CompositionBuilder(logger), logger, std::chrono::system_clock::now, media::EncoderTuning{},
        pictureVerdicts_, mediaReaders);
    auto executor = std::make_shared<DefaultEditCommandExecutor>(
        makeDefaultEditCommandExecutor(projectRepository_, mediaLoader_, std::move(exportService)));

    std::shared_ptr<InterpretInstructionExecutable> interpret;
    if (llmService_) {
        interpret = std::make_shared<InterpretInstructionUseCase>(llmService_, projectRepository_);
    } else {
        interpret = std::make_shared<NotConfiguredInterpretUseCase>();
    }

    auto previewItems =
        std::make_shared<const PreviewItemBuilder>(std::make_shared<CompositionBuilder>(logger));

    EditorGraph::Services services;
    services.projectRepository = projectRepository_;
    services.pictureVerdicts = pictureVerdicts_;
    services.editCommandExecutor = std::move(executor);
    services.interpretUseCase = std::move(interpret);
    services.supportService = supportService_;
    // With AutoSave::none the graph gets no auto-save service and writes none; AppController asks
    // for this when it cannot confirm it runs alone.
    if (autoSave == AutoSave::written) {
        services.autoSaveService = makeAutoSaveService(environment_);
    }
    // Without a data folder a killed Save As is tidied by the next save there.
    std::optional<std::filesystem::path> unfinishedSaves;
    // When the data folder cannot be determined this throws, and the persistence service is built
    // without an unfinished-saves folder.
    try {
        unfinishedSaves = ProjectPersistenceService::defaultUnfinishedSavesFolder();
    } catch (const std::exception&) {
    }
    // What the looks find of the photos a save copies, before or after it,
    // holds for the copies.
    services.documentStorage =
        DocumentStorage::over(std::make_shared<ProjectPersistenceService>(
                                  nullptr, std::move(unfinishedSaves), mediaReaders),
                              projectRepository_, nullptr, pictureVerdicts_);
    services.mediaReaders = mediaReaders;
    services.fileStager = std::make_shared<FileStager>();
    services.mediaLoader = mediaLoader_;
    services.resources = environment_.resources;
    services.previewItemBuild = [previewItems](const Project& project, std::stop_token stop) {
        return previewItems->build(project, std::move(stop));
    };
    // Without a factory from the environment, each request gets a null DisplayLink.
    services.displayLinks = environment_.displayLinks
                                ? environment_.displayLinks
                                : DisplayLinkFactory([](std::function<void()>) {
                                      return std::unique_ptr<DisplayLink>();
                                  });
    // When the environment gives no player factory, the graph's player is left unset.
    if (environment_.makePlayer) {
        services.player = environment_.makePlayer();
    }
    services.userDefaults = environment_.openUserDefaults();
    services.infoDictionary = environment_.infoDictionary;
    services.logger = logger;
    services.clock = environment_.clock;
    services.sleep = environment_.sleep;
    services.autoSaveDebounce = environment_.autoSaveDebounce;
    return std::make_unique<EditorGraph>(std::move(services));
}

} // namespace vexel
